#!/usr/bin/env bash
# Runs the end-to-end flows: a virtual display (Xvfb), a session D-Bus and the accessibility bus
# of its own, then the Python flows against the built programs on the private MariaDB server
# (DORVA_TEST_DB_* as ./test exports them). Every process started here is ended on exit.
#
#   tests/e2e/run.sh <folder of the built programs> <output folder> [unittest arguments...]
#   e.g. tests/e2e/run.sh build/bin build/e2e test_orderlist.OrderListFlows.test_year_month_refresh_print_and_quit
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
bin=$(realpath "${1:?folder of the built programs}")
out=$(realpath -m "${2:?output folder}")
shift 2

# The processes below, and what they start, form a session of their own so that nothing is left
# behind even when one of them forks away (the accessibility registry does). Stopping this script
# stops that session.
if [ "$(ps -o sid= -p $$ | tr -d ' ')" != "$$" ]; then
  setsid --wait "$0" "$bin" "$out" "$@" &
  waiter=$!
  stop() {  # the session's leader is setsid itself, or its child when it had to fork
    local p
    for p in "$waiter" $(ps -o pid= --ppid "$waiter"); do
      [ "$(ps -o sid= -p "$p" | tr -d ' ')" = "$p" ] && kill -TERM "$p" 2>/dev/null
    done
    wait "$waiter"
    exit 143
  }
  trap stop INT TERM
  wait "$waiter"
  exit $?
fi

for tool in Xvfb openbox xprop dbus-daemon /usr/libexec/at-spi-bus-launcher /usr/bin/python3 pdftotext; do
  command -v "$tool" >/dev/null || { echo "e2e: $tool is missing (scripts/install-packages.sh)" >&2; exit 1; }
done
: "${DORVA_TEST_DB_PORT:?the private database is not running: run through ./test or scripts/testdb.sh}"

mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.xwd "$out"/*-tree.txt "$out"/*.log
work=$(mktemp -d /tmp/dorva-e2e-session.XXXXXX)
chmod 700 "$work"
started=()

descendants() {
  local p
  for p in $(ps -o pid= --ppid "$1" 2>/dev/null); do
    descendants "$p"
    echo "$p"
  done
}

cleanup() {
  local pids=() p
  for p in "${started[@]}"; do
    pids+=($(descendants "$p") "$p")
  done
  [ ${#pids[@]} -gt 0 ] && kill -TERM "${pids[@]}" 2>/dev/null
  for _ in $(seq 1 50); do
    local alive=0
    for p in "${pids[@]}"; do kill -0 "$p" 2>/dev/null && alive=1; done
    [ $alive -eq 0 ] && break
    sleep 0.1
  done
  [ ${#pids[@]} -gt 0 ] && kill -KILL "${pids[@]}" 2>/dev/null
  # Anything else still in this session (a program that a flow left running).
  for p in $(ps -o pid= -s $$ 2>/dev/null); do
    [ "$p" != $$ ] && kill -KILL "$p" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

wait_for() {  # wait_for <seconds> <what> <test command...>
  local seconds=$1 what=$2
  shift 2
  for _ in $(seq 1 $((seconds * 20))); do
    "$@" && return 0
    sleep 0.05
  done
  echo "e2e: time-out waiting for $what" >&2
  return 1
}

# A display of our own: Xvfb picks a free number and writes it to the descriptor.
exec 5>"$work/display"
Xvfb -displayfd 5 -screen 0 1600x1000x24 -nolisten tcp -noreset >"$out/xvfb.log" 2>&1 &
started+=($!)
exec 5>&-
wait_for 30 "the virtual display" test -s "$work/display" || exit 1
export DISPLAY=":$(head -n1 "$work/display")"
# Czech letters on keys of their own before anything reads the keyboard map (keymap.py).
/usr/bin/python3 "$here/keymap.py" || exit 1

# A window manager, as on a desktop: windows get frames, real sizes, focus and maximising.
# It has started once it names its check window on the root window.
openbox --sm-disable >"$out/openbox.log" 2>&1 &
started+=($!)
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_for 30 "the window manager" wm_ready || exit 1

# The session bus, and the accessibility bus the programs and the flows meet on.
export XDG_RUNTIME_DIR="$work"
dbus-daemon --session --nofork --address="unix:path=$work/session-bus" --print-address=6 6>"$work/bus" \
  >"$out/dbus.log" 2>&1 &
started+=($!)
wait_for 30 "the session bus" test -s "$work/bus" || exit 1
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/session-bus"
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$out/at-spi.log" 2>&1 &
started+=($!)
wait_for 30 "the accessibility bus" \
  dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1 ||
  exit 1

export E2E_BIN="$bin" E2E_OUT="$out" E2E_SOURCE="$source_dir"
export QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 PYTHONDONTWRITEBYTECODE=1
# Under the sanitizer build the leak reports need whole stacks: the quick unwinder stops inside
# Qt's libraries, and the suppression of the accessibility bridge's kept key event (a leak inside
# libQt6Gui) names frames further up.
if [ -n "${ASAN_OPTIONS:-}" ]; then
  export ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0"
fi
# The locale of a fresh Debian, which has no Czech one: the programs set their Czech formats
# themselves.
export LANG=C.UTF-8
unset LANGUAGE LC_ALL LC_CTYPE LC_NUMERIC LC_TIME LC_COLLATE LC_MONETARY LC_MESSAGES LC_PAPER \
  LC_NAME LC_ADDRESS LC_TELEPHONE LC_MEASUREMENT LC_IDENTIFICATION
unset QT_QPA_PLATFORM
cd "$here"
if [ $# -eq 0 ]; then
  set -- discover -v -s "$here" -p 'test_*.py'
else
  set -- -v "$@"
fi
# In the background, so that a signal to stop is handled at once and not after the flows.
/usr/bin/python3 -W ignore::DeprecationWarning -m unittest "$@" &
wait $!
