#!/usr/bin/env bash
# The portable Linux build (preset linux-portable, build/linux-portable): its static libraries
# (built once into a cache outside the work tree by scripts/linux-deps.sh), the whole Linux
# suite against them, then the checks that its executable needs only glibc's libraries and
# that its screenshots equal the regular Linux build's (build/linux, built by the test
# command before). Arguments go to ctest (for example -R net).
set -euo pipefail
cd "$(dirname "$0")/.."

prefix=$(scripts/linux-deps.sh | tail -n 1)
cmake --preset linux-portable -DRECOMP_LINUX_DEPS="$prefix"
cmake --build --preset linux-portable
ctest --preset linux-portable "$@"
scripts/portable-check.sh build/linux-portable/recomp-installer
[ $# -gt 0 ] || scripts/shots-portable.sh build/linux build/linux-portable
