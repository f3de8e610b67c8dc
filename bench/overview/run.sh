#!/usr/bin/env bash
# "Přehled" of the year 2024 at 1 000 000 orders (the database bench/run makes for that size),
# beside the mariadb client running the same statements. Skipped when that database is not there.
set -euo pipefail
cd "$(dirname "$0")/../.."
db=${DORVA_BENCH_OVERVIEW_DB:-bench_orders_1m}
client=(mariadb --no-defaults -h "$DORVA_TEST_DB_HOST" -P "$DORVA_TEST_DB_PORT" -u "$DORVA_TEST_DB_USER")
export MYSQL_PWD="$DORVA_TEST_DB_PASSWORD"
if [ "$("${client[@]}" -N -e "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema='$db' AND table_name='obj'")" = 0 ]; then
  echo "přehled: databáze $db chybí (DORVA_BENCH_SIZES=\"1000000\" bench/run ji vytvoří), vynecháno"
  exit 0
fi
# A database generated before the overview's indexes gets them.
"${client[@]}" "$db" < database/migrations/005_prehled.sql
QT_QPA_PLATFORM=offscreen build/bin/bench_overview "$DORVA_TEST_DB_HOST" "$DORVA_TEST_DB_PORT" \
  "$DORVA_TEST_DB_USER" "$db" 2024
