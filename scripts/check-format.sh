#!/usr/bin/env bash
# Fails, naming the files, when a tracked C++ source differs from what .clang-format makes of it.
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path ./build -prune -o -path './build-*' -prune -o -path ./var -prune -o \
    \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | sort)
fi
[ ${#files[@]} -eq 0 ] && exit 0
mapfile -t bad < <(printf '%s\0' "${files[@]}" |
  xargs -0 -n 16 -P "$(nproc)" sh -c 'for f; do [ -f "$f" ] || continue; clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || echo "$f"; done' sh |
  sort)
if [ ${#bad[@]} -gt 0 ]; then
  echo "CHYBA: tyto zdrojové soubory nejsou naformátovány podle .clang-format:" >&2
  printf '  %s\n' "${bad[@]}" >&2
  echo "Naformátujte je: clang-format -i ${bad[*]}" >&2
  exit 1
fi
