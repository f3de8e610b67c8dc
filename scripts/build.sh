#!/usr/bin/env bash
# Configures and builds into build/ (programs and fr3/ in build/bin): everything, or only the
# targets named as arguments (scripts/build.sh dorva fosk). With --preset NAME first
# (scripts/build.sh --preset clang) the build of that preset of CMakePresets.json, in its own folder.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=
if [ "${1:-}" = --preset ]; then
  preset=${2:?--preset NAME}
  shift 2
fi
jobs=${DORVA_JOBS:-$(nproc)}
[ "$jobs" -gt 6 ] && jobs=6
launcher=()
# A compiler cache, when the machine has one, makes rebuilds of several checkouts cheap.
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(pwd)} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
fi
targets=()
for t in "$@"; do targets+=(--target "$t"); done
if [ -n "$preset" ]; then
  cmake --preset "$preset" "${launcher[@]}" >/dev/null
  cmake --build --preset "$preset" -j"$jobs" "${targets[@]}"
else
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
  cmake --build build -j"$jobs" "${targets[@]}"
fi
