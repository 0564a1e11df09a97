#!/usr/bin/env bash
# Runs a Windows program under Wine in a private prefix (made on first use); the Windows
# build's CMake emulator. usage: wine-run.sh <prefix folder> <program.exe> [arguments...]
# Windows of the program need a display: run the tests under one xvfb-run (see windows-test.sh).
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 <prefix folder> <program> [arguments...]" >&2; exit 2; }
prefix=$1
shift
"$(dirname "$0")/wine-prefix.sh" "$prefix"
export WINEPREFIX="$prefix" WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="mscoree,mshtml="
exec wine "$@"
