#!/usr/bin/env bash
# The demo data: the generator writing its files and the client loading them as they come,
# beside LOAD DATA of the same files alone (and, with BENCH_DEMO_INSERTS=1, the INSERT
# statements of the generator for comparison). Needs the variables bench/run exports.
set -euo pipefail
cd "$(dirname "$0")/../.."
orders=${BENCH_DEMO_ORDERS:-200000}
client=(mariadb --no-defaults -h "$DORVA_TEST_DB_HOST" -P "$DORVA_TEST_DB_PORT" -u "$DORVA_TEST_DB_USER"
  --local-infile=1 --default-character-set=utf8mb4)
work=$(mktemp -d)
trap 'rm -rf "$work"; "${client[@]}" -e "DROP DATABASE IF EXISTS bench_demo"' EXIT
fresh() {
  "${client[@]}" -e "DROP DATABASE IF EXISTS bench_demo; CREATE DATABASE bench_demo DEFAULT CHARACTER SET cp1250 COLLATE cp1250_czech_cs"
  "${client[@]}" bench_demo <database/schema.sql
  "${client[@]}" bench_demo <database/routines.sql
}
now() { date +%s%N; }
gen=(build/bin/dorva_demodata --orders "$orders" --focus-year 2024 --focus-orders $((orders / 5)))

fresh
t0=$(now)
"${gen[@]}" --load-dir "$work/files" | tee "$work/load.sql" | "${client[@]}" bench_demo
ours=$(($(now) - t0))
fresh
t0=$(now)
"${client[@]}" bench_demo <"$work/load.sql"
load=$(($(now) - t0))
inserts=0
if [ "${BENCH_DEMO_INSERTS:-0}" = 1 ]; then
  fresh
  t0=$(now)
  "${gen[@]}" | "${client[@]}" bench_demo
  inserts=$(($(now) - t0))
fi
awk -v n="$orders" -v o="$ours" -v l="$load" -v i="$inserts" 'BEGIN {
  printf "demo data, %d orders\n", n
  printf "  generator and load (LOAD DATA files): %8.1f s\n", o / 1e9
  printf "  LOAD DATA of the same files alone:    %8.1f s\n", l / 1e9
  if (i > 0) printf "  generator as INSERT statements:       %8.1f s\n", i / 1e9
  printf "  ratio:                                %8.2f   (aim: within 1.5)\n", o / l
}'
