#!/usr/bin/env bash
# Cost of the installer's window while a build streams output: the progress screen with its
# details shown, at scale 1 and 2, on a virtual X display. The fixture port's installer (built
# with its archive address on a loopback port) downloads a port from a local HTTP server whose
# setup prints compiler-like lines at a steady rate, step lines among them; the details button
# is clicked, and after a settling pause the window process's CPU time (every thread: the UI,
# the build task reading the console, the console's waiter) and its wake-ups are read over an
# interval. The setup's own CPU is not counted: it is another process.
#
# Usage: bench/window_build.sh <build folder> [seconds, default 10] [lines per second, default 500]
# The build folder is one configured from this tree (it holds tests/test-installer-loopback).
set -euo pipefail

build=$(realpath "$1")
seconds=${2:-10}
rate=${3:-500}
exe="$build/tests/test-installer-loopback"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp -noreset" "$0" "$build" "$seconds" "$rate"
fi

here=$(dirname "$(realpath "$0")")
commit=$(awk -F= '/^LAUNCHER_COMMIT:/ { print $2 }' "$build/CMakeCache.txt")
port=$(grep -o 'LOOPBACK_PORT=[0-9]*' "$build/build.ninja" | head -n 1 | cut -d= -f2)
work=$(mktemp -d)
server=
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT

# The port: a setup that prints `rate` lines a second in bursts of ten, a step line every 200
# lines, until it is ended.
mkdir -p "$work/www/owner/port/archive" "$work/game" "$work/home" "$work/config/forgeway"
python3 - "$work/www/owner/port/archive/$commit.zip" "$commit" "$rate" <<'PY'
import sys, zipfile
path, commit, rate = sys.argv[1], sys.argv[2], int(sys.argv[3])
setup = f"""#!/bin/sh
i=0
while :; do
  n=0
  while [ $n -lt 10 ]; do
    if [ $((i % 200)) -eq 0 ]; then echo "[$((i / 200 % 11 + 1))/11] Compiling part $i"; fi
    echo "  CC src/recompiled/function_$i.c -o build/function_$i.o  -O2 -Wno-unused-variable"
    i=$((i + 1)); n=$((n + 1))
  done
  sleep {10 / rate:.4f}
done
"""
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    z.comment = commit.encode()
    info = zipfile.ZipInfo("port-main/setup.sh")
    info.external_attr = 0o100755 << 16
    z.writestr(info, setup)
PY
touch "$work/game/game.exe" "$work/game/DATA.PAK"
python3 -m http.server -b 127.0.0.1 -d "$work/www" "$port" >/dev/null 2>&1 &
server=$!
for _ in $(seq 50); do (echo >/dev/tcp/127.0.0.1/"$port") 2>/dev/null && break; sleep 0.1; done

. "$here/proc_sample.sh"

for dpi in 96 192; do
  rm -rf "$work/root"
  printf '{"root": "%s", "game": "%s"}' "$work/root" "$work/game" >"$work/config/forgeway/port.json"
  echo "Xft.dpi: $dpi" >"$work/resources"
  xrdb -nocpp -override "$work/resources"
  HOME="$work/home" XDG_CONFIG_HOME="$work/config" "$exe" -build &
  pid=$!
  sleep 2
  window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" | head -n 1)
  k=$((dpi / 96))
  # "Show details" (36, 518, 160 x 40 logical), then the pointer off the window.
  xdotool mousemove --window "$window" $((100 * k)) $((538 * k)) click 1
  sleep 0.2
  xdotool mousemove 1919 1199
  sleep 2  # the details panel fills, the setup's output is steady
  sample_interval "$pid" "$seconds"
  lines=$(cat "$work/root/logs/"*.log | wc -l)
  kill -TERM "$pid"
  code=0
  wait "$pid" || code=$?
  awk -v k="$k" -v rate="$rate" -v c="$cpu" -v w="$wakeups" -v t="$elapsed" \
    -v lines="$lines" -v code="$code" 'BEGIN {
      printf "k=%d, %d lines/s asked (%d lines logged)  CPU %.2f %% of one core over %.1f s  wake-ups %.1f/s  exit %d\n",
        k, rate, lines, 100 * c / 1e9 / t, t, w / t, code
    }'
  rm -f "$work/root/logs/"*.log
done
