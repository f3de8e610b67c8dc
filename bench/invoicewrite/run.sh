#!/usr/bin/env bash
# The write of a new invoice of 50 lines beside the same statements sent by the mariadb client.
set -euo pipefail
cd "$(dirname "$0")/../.."
build/bin/bench_invoicewrite "${BENCH_INVOICEWRITE_RUNS:-15}"
