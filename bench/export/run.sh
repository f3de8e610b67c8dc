#!/usr/bin/env bash
# The whole order list of a year of 200 000 orders exported to XLSX and CSV beside SELECT ... INTO
# OUTFILE of the same columns by the mariadb client.
set -euo pipefail
cd "$(dirname "$0")/../.."
build/bin/bench_export "${BENCH_EXPORT_ORDERS:-200000}"
