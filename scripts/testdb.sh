#!/usr/bin/env bash
# The tests' private MariaDB in a temporary folder.
#   eval "$(scripts/testdb.sh start [folder])"   starts it and exports DORVA_TEST_DB_*
#   scripts/testdb.sh stop [folder]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=${2:-${DORVA_TEST_DB_DIR:-/tmp/dorva-testdb-$(id -u)}}
case "${1:?start|stop}" in
start)
  pwfile="$dir/password"
  mkdir -p "$dir"
  [ -f "$pwfile" ] || (head -c 18 /dev/urandom | base64 | tr -d '/+=' >"$pwfile")
  out=$("$here/mariadb-private.sh" start "$dir" dorva_test "$(cat "$pwfile")")
  port=$(echo "$out" | sed -n 's/^PORT=//p')
  echo "export DORVA_TEST_DB_DIR='$dir'"
  echo "export DORVA_TEST_DB_HOST=127.0.0.1"
  echo "export DORVA_TEST_DB_PORT=$port"
  echo "export DORVA_TEST_DB_USER=dorva_test"
  echo "export DORVA_TEST_DB_PASSWORD='$(cat "$pwfile")'"
  ;;
stop)
  "$here/mariadb-private.sh" stop "$dir"
  ;;
esac
