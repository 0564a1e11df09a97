#!/usr/bin/env bash
# Builds the Windows executable and the test programs with mingw-w64 and runs the tests under
# Wine. Arguments go to ctest (for example -R sys). The cross-built libraries and the Wine
# prefix template are cached outside the work tree, so only the first run is slow.
set -euo pipefail
cd "$(dirname "$0")/.."

prefix=$(scripts/windows-deps.sh | tail -n 1)
cmake --preset windows -DRECOMP_WINDOWS_DEPS="$prefix"
cmake --build --preset windows

# All Wine runs inside one X server: a wine server that started without a display breaks every
# later window of its prefix. The server is ended before the display goes away.
export WINEPREFIX="$PWD/build/windows/wine"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  scripts/wine-prefix.sh "$WINEPREFIX" || exit 1
  status=0
  # Wine 8'"'"'s server has been seen to crash under load, leaving its clients waiting: such a
  # test program is ended by the preset'"'"'s time limit and run once more.
  ctest --preset windows --repeat until-pass:2 "$@" || status=$?
  # A whole run (no ctest arguments) also compares the screenshots with those of Linux.
  [ $# -gt 0 ] || scripts/shots-parity.sh || status=$?
  wineserver -k 2>/dev/null || true
  exit $status
' windows-test "$@"
