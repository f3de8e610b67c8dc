#!/usr/bin/env bash
# Writes app/startup-order.txt, the functions of dorva that its start runs up to the first painted
# list, in the order first run (callgrind on the start-up benchmark's program). The link places them
# together at the front of the code (lld), so that the start maps few pages of the program; a
# function missing from the list only lies elsewhere.
#   scripts/startup-order.sh <host> <port> <user> <database>   (password in MYSQL_PWD; an order
#   list with rows in the current year or in "RxSpinEdit1_Value" of the database's bench ini)
set -euo pipefail
cd "$(dirname "$0")/.."
command -v valgrind >/dev/null || { echo "valgrind chybí" >&2; exit 1; }
scripts/build.sh bench_startup_dorva
work=$(mktemp -d /tmp/dorva-order.XXXXXX)
trap 'rm -rf "$work"' EXIT
cp build/bin/bench_startup_dorva "$work/dorva-order"
cat >"$work/dorva.ini" <<INI
[LogON]
IP=${1:?host}
SQLport=${2:?port}
User=${3:?user}
Database=${4:?database}
Password=${MYSQL_PWD:-}
CisloPC=BE
[TForm1]
RxSpinEdit1_Value=${DORVA_ORDER_YEAR:-2024}
INI
(cd "$work" && QT_QPA_PLATFORM=offscreen valgrind -q --tool=callgrind --demangle=no --dump-instr=no \
  --callgrind-out-file="$work/cg.out" ./dorva-order >/dev/null)
python3 - "$work/cg.out" app/startup-order.txt <<'PY'
import re, sys
objects, functions, current, order, seen = {}, {}, None, [], set()
for line in open(sys.argv[1], errors="replace"):
    line = line.rstrip("\n")
    m = re.match(r"^(c?ob)=\((\d+)\)(?: (.*))?$", line)
    if m:
        kind, i, name = m.groups()
        if name:
            objects[i] = name
        if kind == "ob":
            current = objects[i]
        continue
    m = re.match(r"^(c?fn)=\((\d+)\)(?: (.*))?$", line)
    if m:
        kind, i, name = m.groups()
        if name:
            functions[i] = name
        if kind == "fn" and current and current.endswith("/dorva-order") and functions[i] not in seen:
            seen.add(functions[i])
            order.append(functions[i])
open(sys.argv[2], "w").write("\n".join(order) + "\n")
print(f"{len(order)} funkcí do {sys.argv[2]}")
PY
