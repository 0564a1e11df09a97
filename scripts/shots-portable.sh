#!/usr/bin/env bash
# Renders the installer's six screenshots with the regular Linux build and with the portable
# one and fails unless they are equal pixel for pixel: the same code and faces, only linked
# against other builds of the libraries. Both run from the same path with the same
# environment, so not even the paths they show differ. Starts its own X server when there is
# none. Usage: scripts/shots-portable.sh [<linux build folder> [<portable build folder>]]
# (defaults build/linux and build/linux-portable, both already built). Images in
# build/shots-portable.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

regular=${1:-build/linux}/recomp-installer
portable=${2:-build/linux-portable}/recomp-installer
out="$PWD/build/shots-portable"
limit=60 # seconds for one program to write its six images

for exe in "$regular" "$portable"; do
  [ -x "$exe" ] || { echo "shots-portable: $exe is missing" >&2; exit 2; }
done
mkdir -p "$out"
if [ ! "$out/shots-diff" -nt tools/shots_diff.cpp ] || [ ! "$out/shots-diff" -nt src/ui/layout.h ]; then
  c++ -std=c++23 -O2 -Wall -Wextra -Werror -Isrc tools/shots_diff.cpp -lpng -o "$out/shots-diff"
fi

# capture <side> <executable>: its images into $out/<side>, run as $out/run/recomp-installer.
capture() {
  local side=$1 exe=$2 env="$out/env" status=0
  rm -rf "${out:?}/$side" "$env" "$out/run"
  mkdir -p "$env/home" "$env/config" "$env/tmp" "$env/run" "$out/run"
  chmod 700 "$env/run"
  cp "$exe" "$out/run/recomp-installer"
  timeout -k 5 "$limit" env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" XAUTHORITY="${XAUTHORITY:-}" \
    HOME="$env/home" XDG_CONFIG_HOME="$env/config" TMPDIR="$env/tmp" XDG_RUNTIME_DIR="$env/run" \
    "$out/run/recomp-installer" -shots "$out/$side" >"$out/$side.log" 2>&1 || status=$?
  for n in 0 1 2 3 4 5; do
    [ "$status" -ne 0 ] || [ -f "$out/$side/screen-$n.png" ] || status=1
  done
  if [ "$status" -ne 0 ]; then
    echo "shots-portable: the $side installer wrote no six images (status $status); its output:" >&2
    sed 's/^/  /' "$out/$side.log" >&2
    exit 1
  fi
}

compare() {
  local failed=0 n
  for n in 0 1 2 3 4 5; do
    printf 'screen-%s: ' "$n"
    "$out/shots-diff" "$out/regular/screen-$n.png" "$out/portable/screen-$n.png" \
      --diff "$out/diff-$n.png" || failed=1
  done
  return $failed
}

capture regular "$regular"
capture portable "$portable"
if ! compare; then
  # The build screens show the seconds since the build began, which a stalled frame can move.
  echo "shots-portable: the images differ; capturing them once more" >&2
  capture regular "$regular"
  capture portable "$portable"
  compare || { echo "shots-portable: FAILED: the portable build's screenshots differ (images in $out)" >&2; exit 1; }
fi
echo "shots-portable: the portable build's screenshots equal the regular Linux build's"
