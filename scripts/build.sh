#!/usr/bin/env bash
# Configures and builds everything into build/ (programs and fr3/ in build/bin).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${DORVA_JOBS:-$(nproc)}
[ "$jobs" -gt 4 ] && jobs=4
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
