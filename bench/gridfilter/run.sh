#!/usr/bin/env bash
# The filter step on the order list of bench/run's database (200 000 orders, 40 000 in 2024)
# beside the mariadb client running the same statements.
set -euo pipefail
cd "$(dirname "$0")/../.."
QT_QPA_PLATFORM=offscreen build/bin/bench_gridfilter "$DORVA_TEST_DB_HOST" "$DORVA_TEST_DB_PORT" \
  "$DORVA_TEST_DB_USER" bench_orders
