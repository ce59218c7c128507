#!/usr/bin/env bash
# Formats every C++ source of the repository with the house style (.clang-format).
# --check changes nothing: it lists the files that differ and fails when there are any (CI runs it).
# The style is pinned to Debian 12's clang-format 14: another version may lay some lines out otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null 2>&1; then
  if [ "$(id -u)" -eq 0 ]; then as_root=(); else as_root=(sudo); fi
  echo "format: installing clang-format"
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends clang-format >/dev/null
fi
# Tracked and new (untracked, not ignored) sources alike: a new file is checked before it is added.
mapfile -t listed < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h')
files=()
for f in "${listed[@]}"; do [ -f "$f" ] && files+=("$f"); done
if [ "${1:-}" = "--check" ]; then
  differ=()
  for f in "${files[@]}"; do
    clang-format --style=file "$f" | cmp -s - "$f" || differ+=("$f")
  done
  if [ ${#differ[@]} -gt 0 ]; then
    printf 'format: %s differs from .clang-format\n' "${differ[@]}" >&2
    echo "format: run 'bash tools/format.sh' and commit the result" >&2
    exit 1
  fi
  exit 0
fi
clang-format --style=file -i "${files[@]}"
