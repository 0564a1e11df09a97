#!/usr/bin/env bash
# Idle cost of the installer's window on the start screen, at scale 1 and 2, with the game
# missing and with it found (which looks at the game folder twice per frame), on a virtual X
# display: CPU time over a quiet interval (from /proc/<pid>/task/*/schedstat, nanoseconds of
# every thread; /proc/<pid>/stat would count in 10 ms ticks), wake-ups per second
# (voluntary context switches) and peak resident memory (VmHWM). The program then gets
# SIGTERM, which it treats like the close button, and must end with status 0.
#
# Usage: bench/window_idle.sh <path to recomp-installer> [seconds, default 10]
# The installer must embed the manifest game/launcher.json of this tree.
set -euo pipefail

exe=$(realpath "$1")
seconds=${2:-10}
if [ -z "${DISPLAY:-}" ]; then
  # -noreset: the server would forget the resources set below when xrdb disconnects.
  exec xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp -noreset" "$0" "$exe" "$seconds"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/config/forgeway" "$work/game"
# A game folder with the first alternative of every file the manifest asks for, and the
# state file that names it (read only in the "found" runs).
manifest="$(dirname "$0")/../game/launcher.json"
state=$(python3 - "$manifest" "$work/game" <<'PY'
import json, os, sys
m = json.load(open(sys.argv[1]))
for entry in m["game"]["files"]:
    open(os.path.join(sys.argv[2], entry.split("|")[0].replace("*", "x")), "w").close()
print(m["repo"].rstrip("/").split("/")[-1] + ".json")
PY
)
. "$(dirname "$0")/proc_sample.sh"

for run in "96 missing" "192 missing" "96 found" "192 found"; do
  read -r dpi game <<<"$run"
  rm -f "$work/config/forgeway/$state"
  [ "$game" = found ] && printf '{"game": "%s"}' "$work/game" >"$work/config/forgeway/$state"
  # The desktop's scale as X clients read it when they connect.
  echo "Xft.dpi: $dpi" >"$work/resources"
  xrdb -nocpp -override "$work/resources"
  HOME="$work/home" XDG_CONFIG_HOME="$work/config" "$exe" &
  pid=$!
  sleep 3  # start-up and the first frames are not part of the idle figure
  size=$(xwininfo -root -tree | awk '/recomp installer/ { print $(NF - 1) }' | cut -d+ -f1)
  sample_interval "$pid" "$seconds"
  peak=$(status_field "$pid" VmHWM)
  kill -TERM "$pid"
  code=0
  wait "$pid" || code=$?
  awk -v dpi="$dpi" -v game="$game" -v size="$size" -v c="$cpu" -v w="$wakeups" \
    -v t="$elapsed" -v peak="$peak" -v code="$code" 'BEGIN {
      printf "k=%g (%s), game %-7s  CPU %.2f %% of one core over %.1f s  wake-ups %.1f/s  peak RSS %.1f MB  exit %d\n",
        dpi / 96, size, game, 100 * c / 1e9 / t, t, w / t, peak / 1024, code
    }'
done
