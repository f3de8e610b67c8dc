#!/usr/bin/env bash
# A private MariaDB server on 127.0.0.1 with its data in a folder of our own.
#
#   scripts/mariadb-private.sh start <folder> <user> <password> [database]
#       initialises the folder when new, starts mariadbd on a free port, creates the user
#       (all rights on the database, or on everything when no database is given) and prints
#       "PORT=<n>". A server already running in the folder is reused.
#   scripts/mariadb-private.sh stop <folder>
#   scripts/mariadb-private.sh port <folder>      prints the port of the running server
#   scripts/mariadb-private.sh running <folder>   succeeds when a server of the folder runs
set -euo pipefail
. "$(dirname "$0")/server-lib.sh"

cmd=${1:?start|stop|port}
dir=$(realpath -m "${2:?folder}")
data="$dir/data"
sock="$dir/mysqld.sock"
pidf="$dir/mysqld.pid"
portf="$dir/port"

running() { [ -f "$pidf" ] && kill -0 "$(cat "$pidf")" 2>/dev/null; }

# Any mariadbd started on this folder's data, also one whose pid file is gone.
server_pids() { pgrep -u "$(id -u)" -f -- "mariadbd .*--datadir=$data( |$)" || true; }

root_sql() { mariadb --no-defaults --protocol=socket -S "$sock" -u root "$@"; }

case "$cmd" in
start)
  user=${3:?user}; password=${4:?password}; database=${5:-}
  mkdir -p "$dir"
  if running; then
    echo "PORT=$(cat "$portf")"; exit 0
  fi
  runas=()
  [ "$(id -u)" -eq 0 ] && runas=(--user=root)
  fresh=0
  if [ ! -d "$data/mysql" ]; then
    fresh=1
    mariadb-install-db --no-defaults "${runas[@]}" --datadir="$data" \
      --auth-root-authentication-method=socket --skip-test-db >"$dir/install.log" 2>&1
  fi
  # The server's temporary files stay in its own folder: a clean-up of /tmp by anyone else must
  # not pull them away from under a running statement.
  mkdir -p "$dir/tmp"
  # A port taken by someone else between choosing and binding ends the server at once: then it is
  # started again on another port.
  for _ in 1 2 3; do
    port=$(free_port)
    echo "$port" >"$portf"
    mariadbd --no-defaults "${runas[@]}" --datadir="$data" --socket="$sock" --pid-file="$pidf" \
      --tmpdir="$dir/tmp" \
      --port="$port" --bind-address=127.0.0.1 --skip-name-resolve --log-error="$dir/error.log" \
      --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci \
      --innodb-buffer-pool-size=512M --innodb-flush-log-at-trx-commit=2 --skip-log-bin \
      --max-connections=300 >/dev/null 2>&1 &
    server=$!
    for _ in $(seq 1 120); do
      if root_sql -e "select 1" >/dev/null 2>&1; then break 2; fi
      kill -0 "$server" 2>/dev/null || break
      sleep 0.5
    done
    kill -0 "$server" 2>/dev/null && break
  done
  root_sql -e "select 1" >/dev/null || { echo "MariaDB se nespustil, viz $dir/error.log" >&2; exit 1; }
  if [ -n "$database" ]; then
    grant="GRANT ALL PRIVILEGES ON \`$database\`.* TO"; with=""
  else
    grant="GRANT ALL PRIVILEGES ON *.* TO"; with="WITH GRANT OPTION"
  fi
  root_sql <<SQL
CREATE USER IF NOT EXISTS '$user'@'127.0.0.1' IDENTIFIED BY '$password';
CREATE USER IF NOT EXISTS '$user'@'localhost' IDENTIFIED BY '$password';
ALTER USER '$user'@'127.0.0.1' IDENTIFIED BY '$password';
ALTER USER '$user'@'localhost' IDENTIFIED BY '$password';
$grant '$user'@'127.0.0.1' $with;
$grant '$user'@'localhost' $with;
SQL
  echo "FRESH=$fresh"
  echo "PORT=$port"
  ;;
stop)
  if running; then
    pid=$(cat "$pidf")
    root_sql -e "shutdown" >/dev/null 2>&1 || kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 60); do kill -0 "$pid" 2>/dev/null || break; sleep 0.5; done
    kill -9 "$pid" 2>/dev/null || true
  fi
  for pid in $(server_pids); do
    stop_pid "$pid"
  done
  ;;
running)
  running || [ -n "$(server_pids)" ]
  ;;
port)
  running && cat "$portf"
  ;;
*)
  echo "použití: $0 start|stop|port|running <složka> ..." >&2; exit 2 ;;
esac
