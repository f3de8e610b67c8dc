#!/usr/bin/env bash
# "Zapsat" of a new order with 10 loading and 10 unloading stops beside the same statements sent
# by the mariadb client.
set -euo pipefail
cd "$(dirname "$0")/../.."
build/bin/bench_ordersave "${BENCH_ORDERSAVE_RUNS:-25}"
