#!/usr/bin/env bash
# Configures and builds into build/ (programs and fr3/ in build/bin): everything, or only the
# targets named as arguments (scripts/build.sh dorva fosk).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${DORVA_JOBS:-$(nproc)}
[ "$jobs" -gt 6 ] && jobs=6
launcher=()
# A compiler cache, when the machine has one, makes rebuilds of several checkouts cheap.
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(pwd)} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build build -j"$jobs" "${targets[@]}"
