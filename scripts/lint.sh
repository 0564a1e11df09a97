#!/usr/bin/env bash
# Fails on a C++ file that clang-format would change (the repository's .clang-format, one pinned
# clang-format from Debian). With --fix it formats them instead. Takes seconds.
set -euo pipefail
cd "$(dirname "$0")/.."

format=clang-format-14
command -v "$format" >/dev/null || scripts/bootstrap.sh
# The tracked files and the new ones git does not ignore, as they are on disk.
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' |
  grep -v '^fuzz/corpus/' | while IFS= read -r f; do if [ -e "$f" ]; then echo "$f"; fi; done)
if [ "${1:-}" = --fix ]; then
  "$format" -i "${files[@]}"
  exit 0
fi
if ! "$format" --dry-run --Werror "${files[@]}" 2>/dev/null; then
  mapfile -t bad < <(for f in "${files[@]}"; do
    "$format" --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"
  done)
  echo "lint: not formatted (scripts/lint.sh --fix formats them): ${bad[*]}" >&2
  exit 1
fi
echo "lint: ${#files[@]} files formatted"
