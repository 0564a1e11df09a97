#!/usr/bin/env bash
# Fails when the portable executable needs any shared library beyond glibc's own (the C
# library, the maths library, the loader): on another distribution every other one could be
# missing or of another version, and when it needs a newer glibc than the floor below. Also
# prints the newest glibc symbol version it needs, the oldest glibc it starts on.
set -euo pipefail

exe=${1:?usage: scripts/portable-check.sh <executable>}
allowed=(libc.so.6 libm.so.6 ld-linux-x86-64.so.2)

[ -f "$exe" ] || { echo "portable-check: no such file: $exe" >&2; exit 2; }
dynamic=$(readelf -d -- "$exe") || { echo "portable-check: readelf cannot read $exe" >&2; exit 2; }
mapfile -t needed < <(sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' <<<"$dynamic")
extra=()
for lib in "${needed[@]}"; do
  ok=0
  for a in "${allowed[@]}"; do [ "$lib" = "$a" ] && ok=1; done
  [ "$ok" -eq 1 ] || extra+=("$lib")
done
# A search path of the build machine would make the loader look there first.
if grep -qE '\((RPATH|RUNPATH)\)' <<<"$dynamic"; then extra+=("(a RPATH or RUNPATH)"); fi
if [ ${#extra[@]} -gt 0 ]; then
  echo "portable-check: FAILED: $exe needs ${extra[*]} beyond ${allowed[*]}" >&2
  exit 1
fi
glibc=$(objdump -T -- "$exe" | grep -o 'GLIBC_[0-9.]*' | sort -u -V | tail -n 1)
glibc=${glibc#GLIBC_}
# The floor the README promises (Ubuntu 22.04's glibc).
floor=2.35
if [ "$(printf '%s\n' "$glibc" "$floor" | sort -V | tail -n 1)" != "$floor" ]; then
  echo "portable-check: FAILED: $exe needs glibc $glibc, newer than $floor:" >&2
  objdump -T -- "$exe" | grep -F "GLIBC_$glibc" >&2
  exit 1
fi
echo "portable-check: $exe needs only ${needed[*]} (glibc $glibc or later)"
