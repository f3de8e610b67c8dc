# Shell functions of the scripts that run private MariaDB servers; sourced, not run.

# A TCP port on 127.0.0.1 that nothing listens on now (it may be taken before it is bound). It is
# chosen below the system's range of ephemeral ports, which the clients of other tests running at
# the same moment take their own ends of connections from.
free_port() {
  local p low=32768
  read -r low _ </proc/sys/net/ipv4/ip_local_port_range 2>/dev/null || true
  [ "$low" -gt 11000 ] 2>/dev/null || low=32768
  for _ in $(seq 1 200); do
    p=$((10000 + RANDOM % (low - 10000)))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then
      echo "$p"; return 0
    fi
  done
  return 1
}

# Ends the process: TERM, up to 30 s for it to end, then KILL.
stop_pid() {
  local pid=$1
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 1 60); do kill -0 "$pid" 2>/dev/null || break; sleep 0.5; done
  kill -9 "$pid" 2>/dev/null || true
}
