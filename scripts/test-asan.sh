#!/usr/bin/env bash
# The sanitizer build (preset asan, into build-asan/) and the whole test suite under it, against a
# private MariaDB server of its own in a temporary folder, started and stopped as ./test does.
# Arguments go to ctest (scripts/test-asan.sh -R isdoc). .ci/run calls it after ./test.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
scripts/build.sh --preset asan
dir=$(mktemp -d /tmp/dorva-asan-test.XXXXXX)
cleanup() {
  local rc=$?
  "$top/scripts/testdb.sh" stop "$dir" || true
  if "$top/scripts/mariadb-private.sh" running "$dir"; then
    echo "CHYBA: databázový server testů ($dir) po skončení stále běží" >&2
    rc=1
  fi
  rm -rf "$dir"
  exit $rc
}
trap cleanup EXIT
server=$(scripts/testdb.sh start "$dir")
eval "$server"
status=0
ctest --preset asan "$@" || status=$?
exit $status
