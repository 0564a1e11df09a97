#!/usr/bin/env bash
# Renders the installer's six screenshots with the Linux build and with the Windows build under
# Wine, and compares them pixel by pixel: both draw with the same embedded faces and FreeType,
# so the images must be equal except where each system shows its own text (masked below).
#
# Run by scripts/windows-test.sh inside its X server, with WINEPREFIX set to the tests' prefix.
# Alone, it starts its own X server. The Windows executable must be built
# (scripts/windows-test.sh); the Linux one is brought up to date in $LINUX_BUILD (default
# build/linux). Images and red-marked differences are left in build/shots-parity.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ]; then
  export WINEPREFIX="${WINEPREFIX:-$PWD/build/windows/wine}"
  # The wine server must end before its display does (see windows-test.sh).
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    status=0
    "$0" || status=$?
    wineserver -k 2>/dev/null || true
    exit $status' "$PWD/scripts/shots-parity.sh"
fi

linux_build="${LINUX_BUILD:-build/linux}"
exe=build/windows/recomp-installer.exe
out="$PWD/build/shots-parity"
limit=60  # seconds for one program to write its six images

[ -n "${WINEPREFIX:-}" ] || { echo "shots-parity: WINEPREFIX is not set" >&2; exit 2; }
[ -f "$exe" ] || { echo "shots-parity: $exe is missing (scripts/windows-test.sh builds it)" >&2; exit 2; }
mkdir -p "$out"
if ! { [ -f "$linux_build/build.ninja" ] || cmake --preset linux -B "$linux_build"; } >"$out/build.log" 2>&1 ||
  ! cmake --build "$linux_build" --target recomp-installer -j2 >>"$out/build.log" 2>&1; then
  echo "shots-parity: the Linux installer did not build in $linux_build:" >&2
  tail -n 40 "$out/build.log" >&2
  exit 1
fi
if [ ! "$out/shots-diff" -nt tools/shots_diff.cpp ] || [ ! "$out/shots-diff" -nt src/ui/layout.h ]; then
  c++ -std=c++23 -O2 -Wall -Wextra -Werror -Isrc tools/shots_diff.cpp -lpng -o "$out/shots-diff"
fi

# capture <side> <program and arguments...>: the program writes its images into $out/<side>.
capture() {
  local side=$1
  shift
  rm -rf "${out:?}/$side"
  local status=0
  timeout -k 5 "$limit" "$@" >"$out/$side.log" 2>&1 || status=$?
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "shots-parity: the $side installer wrote no images within ${limit} s (no window?); its output:" >&2
  elif [ "$status" -ne 0 ]; then
    echo "shots-parity: the $side installer failed with status $status; its output:" >&2
  fi
  for n in 0 1 2 3 4 5; do
    if [ "$status" -eq 0 ] && [ ! -f "$out/$side/screen-$n.png" ]; then
      echo "shots-parity: the $side installer exited without writing screen-$n.png; its output:" >&2
      status=1
      break
    fi
  done
  [ "$status" -eq 0 ] || { sed 's/^/  /' "$out/$side.log" >&2; return 1; }
}

capture_both() {
  local env="$out/linux-env"
  rm -rf "$env"
  mkdir -p "$env/home" "$env/config" "$env/tmp" "$env/run"
  chmod 700 "$env/run"
  # Both at once: each renders its images from its own drawing, whatever covers its window.
  capture linux env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" XAUTHORITY="${XAUTHORITY:-}" \
    HOME="$env/home" XDG_CONFIG_HOME="$env/config" TMPDIR="$env/tmp" XDG_RUNTIME_DIR="$env/run" \
    "$linux_build/recomp-installer" -shots "$out/linux" &
  local linux=$! status=0
  # The prefix maps Z: to the root folder.
  capture windows scripts/wine-run.sh "$WINEPREFIX" "$exe" -shots "Z:${out//\//\\}\\windows" ||
    status=1
  wait "$linux" || status=1
  return $status
}

compare_all() {
  local failed=0
  for n in 0 1 2 3 4 5; do
    rm -f "$out/diff-$n.png"
    printf 'screen-%s: ' "$n"
    # The differences that exist by design are masked by shots-diff from the window's layout.
    "$out/shots-diff" "$out/linux/screen-$n.png" "$out/windows/screen-$n.png" \
      --diff "$out/diff-$n.png" --screen "$n" || failed=1
  done
  return $failed
}

start=$SECONDS
capture_both || exit 1
if ! compare_all; then
  # The build screens show the time since the build began, which a stalled frame can put a
  # second apart: a difference must survive a second capture.
  echo "shots-parity: the images differ; capturing them once more" >&2
  capture_both || exit 1
  compare_all || { echo "shots-parity: FAILED: the Linux and Windows screenshots differ outside the masks (images in $out)" >&2; exit 1; }
fi
echo "shots-parity: the Linux and Windows screenshots are equal outside the masks ($((SECONDS - start)) s)"
