#!/usr/bin/env bash
# The import of a statement of 10 000 items against 10 000 invoices, and the issued-invoice
# balance over 100 000 invoices, each beside the mariadb client doing the plain work.
set -euo pipefail
cd "$(dirname "$0")/../.."
db=bench_payments
client=(mariadb --no-defaults -h "$DORVA_TEST_DB_HOST" -P "$DORVA_TEST_DB_PORT" -u "$DORVA_TEST_DB_USER")
export MYSQL_PWD="$DORVA_TEST_DB_PASSWORD"
"${client[@]}" -e "DROP DATABASE IF EXISTS $db; CREATE DATABASE $db DEFAULT CHARACTER SET cp1250 COLLATE cp1250_czech_cs"
"${client[@]}" "$db" < database/schema.sql
"${client[@]}" "$db" < database/routines.sql
QT_QPA_PLATFORM=offscreen build/bin/bench_gpcimport "$DORVA_TEST_DB_HOST" "$DORVA_TEST_DB_PORT" \
  "$DORVA_TEST_DB_USER" "$db"
