#!/usr/bin/env bash
# The print benchmark: fosk's order list over 20 000 orders and a 30-line invoice, each to a
# finished PDF, beside wkhtmltopdf rendering the same HTML (skipped when it is not installed).
set -euo pipefail
cd "$(dirname "$0")/../.."
QT_QPA_PLATFORM=offscreen build/bin/bench_print "${BENCH_PRINT_ORDERS:-20000}"
