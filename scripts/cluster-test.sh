#!/usr/bin/env bash
# Runs the cluster races against a MariaDB Galera cluster of three nodes on 127.0.0.1, made in a
# temporary folder for this run and removed again, whatever the end.
#
#   scripts/cluster-test.sh [test program]     (default: build/tests/tst_cluster)
#
# The test program gets the first node as DORVA_TEST_DB_* (its databases are made there and reach
# the others by replication), the second node's port as DORVA_CLUSTER_PORT2 and all three as
# DORVA_CLUSTER_PORTS; then it runs twice more (killPhase) while one node is killed and recovered.
# Exits 77 (skipped) when Galera (Debian package galera-4) is not installed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/server-lib.sh"
program=$(realpath -m "${1:-$here/../build/tests/tst_cluster}")
provider=/usr/lib/galera/libgalera_smm.so
if [ ! -f "$provider" ]; then
  echo "Galera není nainstalována ($provider), test clusteru se vynechává."
  exit 77
fi
[ -x "$program" ] || { echo "Chybí testovací program $program" >&2; exit 1; }

dir=$(mktemp -d /tmp/dorva-cluster.XXXXXX)
runas=()
[ "$(id -u)" -eq 0 ] && runas=(--user=root)
password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
declare -a pids=() sqlport=() gport=() istport=() sstport=()

root_sql() { local n=$1; shift; mariadb --no-defaults --protocol=socket -S "$dir/n$n/mysqld.sock" -u root "$@"; }

stop_all() {
  for n in 3 2 1; do
    local pid=${pids[$n]:-}
    [ -n "$pid" ] || continue
    stop_pid "$pid"
    pids[$n]=
  done
}

show_logs() {
  for n in 1 2 3; do
    if [ -f "$dir/n$n/error.log" ]; then
      echo "--- uzel $n, konec error.log:"
      tail -n 25 "$dir/n$n/error.log"
    fi
  done
  return 0
}

cleanup() {
  local rc=$?
  set +e
  stop_all
  if [ $rc -ne 0 ] && [ $rc -ne 77 ]; then
    show_logs
  fi
  [ -n "${DORVA_CLUSTER_KEEP:-}" ] || rm -rf "$dir"
  exit $rc
}
trap cleanup EXIT

# The server options of node n (its data folder made before).
node_args() {
  local n=$1
  local d="$dir/n$n"
  echo --no-defaults "${runas[@]}" --datadir="$d/data" --socket="$d/mysqld.sock" \
    --pid-file="$d/mysqld.pid" --port="${sqlport[$n]}" --bind-address=127.0.0.1 --skip-name-resolve \
    --log-error="$d/error.log" --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci \
    --innodb-buffer-pool-size=64M --innodb-flush-log-at-trx-commit=2 --innodb-autoinc-lock-mode=2 \
    --binlog-format=ROW --max-connections=200 \
    --wsrep-on=ON --wsrep-provider="$provider" --wsrep-cluster-name=dorva_test \
    --wsrep-cluster-address="gcomm://$members" --wsrep-node-address=127.0.0.1 \
    --wsrep-node-name="n$n" --wsrep-sst-method=rsync \
    --wsrep-sst-receive-address="127.0.0.1:${sstport[$n]}" \
    --wsrep-provider-options="gmcast.listen_addr=tcp://127.0.0.1:${gport[$n]};ist.recv_addr=127.0.0.1:${istport[$n]};gcache.size=64M"
}

# Starts node n on its data folder (made before) and waits until it is synced with the others.
start_node() {
  local n=$1; shift
  # shellcheck disable=SC2046 # the options hold no blanks
  mariadbd $(node_args "$n") "$@" >/dev/null 2>&1 &
  pids[$n]=$!
  for _ in $(seq 1 240); do
    if [ "$(root_sql "$n" -N -e "SHOW STATUS LIKE 'wsrep_local_state_comment'" 2>/dev/null | cut -f2)" = Synced ]; then
      return 0
    fi
    kill -0 "${pids[$n]}" 2>/dev/null || break
    sleep 0.5
  done
  echo "Uzel $n clusteru se nespustil" >&2
  return 1
}

# The first node makes the cluster and the test user; the other two join it and receive its
# state by rsync. Run as root, the rsync daemon of a joiner writes as "nobody": the joiners' data
# folders are given to it.
make_cluster() {
  for n in 1 2 3; do
    sqlport[$n]=$(free_port); gport[$n]=$(free_port); istport[$n]=$(free_port); sstport[$n]=$(free_port)
  done
  members="127.0.0.1:${gport[1]},127.0.0.1:${gport[2]},127.0.0.1:${gport[3]}"
  rm -rf "$dir/n1" "$dir/n2" "$dir/n3"
  mkdir -p "$dir/n1" "$dir/n2/data" "$dir/n3/data"
  if [ "$(id -u)" -eq 0 ]; then
    chmod 711 "$dir" "$dir/n2" "$dir/n3"
    chown nobody "$dir/n2/data" "$dir/n3/data"
  fi
  mariadb-install-db --no-defaults "${runas[@]}" --datadir="$dir/n1/data" \
    --auth-root-authentication-method=socket --skip-test-db >"$dir/n1/install.log" 2>&1 || return 1
  start_node 1 --wsrep-new-cluster || return 1
  root_sql 1 <<SQL || return 1
CREATE USER 'dorva_test'@'127.0.0.1' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON *.* TO 'dorva_test'@'127.0.0.1';
SQL
  start_node 2 || return 1
  start_node 3 || return 1
  [ "$(root_sql 1 -N -e "SHOW STATUS LIKE 'wsrep_cluster_size'" | cut -f2)" = 3 ]
}

# A port taken by someone else between choosing and binding it fails a start: try anew.
made=0
for attempt in 1 2 3; do
  if make_cluster; then made=1; break; fi
  echo "Cluster se nepodařilo spustit (pokus $attempt)" >&2
  show_logs | tail -n 8 >&2
  stop_all
done
[ $made = 1 ] || exit 1
echo "Cluster Galera: 3 uzly, porty ${sqlport[1]}, ${sqlport[2]}, ${sqlport[3]}"

cd "$dir"
run_program() {
  DORVA_TEST_DB_HOST=127.0.0.1 DORVA_TEST_DB_PORT=${sqlport[1]} DORVA_TEST_DB_USER=dorva_test \
    DORVA_TEST_DB_PASSWORD=$password DORVA_CLUSTER_PORT2=${sqlport[2]} \
    DORVA_CLUSTER_PORTS="${sqlport[1]},${sqlport[2]},${sqlport[3]}" "$program" "$@"
}
run_program

now_ms() { date +%s%3N; }

# The kill phase: while workstations on nodes 1 and 2 number documents and book payments, one
# node is killed (SIGKILL), left down, then recovered (--wsrep-recover gives its last committed
# position) and restarted at that position, so that it rejoins by IST. Round 1 kills node 3,
# which no workstation uses; round 2 node 2, whose workstations move to the next host of their
# list. The test program then checks every node.
for victim in 3 2; do
  ctl="$dir/kill-n$victim"
  mkdir -p "$ctl"
  DORVA_CLUSTER_CONTROL=$ctl DORVA_CLUSTER_VICTIM=$victim run_program killPhase &
  prog=$!
  for _ in $(seq 1 240); do
    [ -e "$ctl/racing" ] && break
    kill -0 "$prog" 2>/dev/null || break
    sleep 0.25
  done
  [ -e "$ctl/racing" ] || { wait "$prog"; echo "Závod pro uzel $victim se nespustil" >&2; exit 1; }
  sleep 1
  killed=$(now_ms)
  kill -KILL "${pids[$victim]}"
  wait "${pids[$victim]}" 2>/dev/null || true
  pids[$victim]=
  sleep 3 # left down while the others work on
  d="$dir/n$victim"
  # shellcheck disable=SC2046
  mariadbd $(node_args "$victim") --wsrep-recover --log-error="$d/recover.log" >/dev/null 2>&1 || true
  position=$(sed -n 's/.*WSREP: Recovered position: *//p' "$d/recover.log" | tail -n1 | tr -d ' ')
  [ -n "$position" ] || { echo "Uzel $victim: pozice pro obnovu nenalezena" >&2; tail -n 20 "$d/recover.log" >&2; exit 1; }
  restarted=$(now_ms)
  start_node "$victim" --wsrep-start-position="$position" || exit 1
  synced=$(now_ms)
  how="SST"
  grep -q "IST received" "$d/error.log" && how="IST"
  echo "Uzel $victim zabit, po 3 s obnoven na pozici $position, znovu v clusteru za" \
    "$(( (synced - restarted) )) ms po spuštění ($how), $(( (synced - killed) )) ms po zabití"
  [ "$how" = IST ] || { echo "Uzel $victim se nepřipojil přenosem IST" >&2; exit 1; }
  touch "$ctl/rejoined"
  wait "$prog"
done
