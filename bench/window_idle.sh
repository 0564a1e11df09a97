#!/usr/bin/env bash
# Idle cost of the installer's window at scale 1 and 2 on a virtual X display, on the screens
# that nothing moves on: the start screen with the game missing and with it found (which looks
# at the game folder), the ready screen (a launch script in the build folder) and the failure
# screen (a build whose setup is missing: the source folders hold ".git", so nothing is
# downloaded). Over a quiet interval: CPU time (from /proc/<pid>/task/*/schedstat, nanoseconds
# of every thread; /proc/<pid>/stat would count in 10 ms ticks), wake-ups per second
# (voluntary context switches of every thread) and peak resident memory (VmHWM). The program
# then gets SIGTERM, which it treats like the close button, and must end with status 0.
#
# Usage: bench/window_idle.sh <path to recomp-installer> [seconds, default 10] [screens]
# Screens, default all: any of "missing found ready failure", space-separated.
# The installer must embed the manifest game/launcher.json of this tree.
set -euo pipefail

exe=$(realpath "$1")
seconds=${2:-10}
screens=${3:-missing found ready failure}
if [ -z "${DISPLAY:-}" ]; then
  # -noreset: the server would forget the resources set below when xrdb disconnects.
  exec xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp -noreset" "$0" "$exe" "$seconds" "$screens"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/config/forgeway" "$work/game"
# A game folder with the first alternative of every file the manifest asks for; the name of
# the state file and of the build folder.
manifest="$(dirname "$0")/../game/launcher.json"
read -r state repo sources < <(python3 - "$manifest" "$work/game" <<'PY'
import json, os, sys
m = json.load(open(sys.argv[1]))
for entry in m["game"]["files"]:
    open(os.path.join(sys.argv[2], entry.split("|")[0].replace("*", "x")), "w").close()
name = m["repo"].rstrip("/").split("/")[-1]
print(name + ".json", name, ",".join(s["dir"] for s in m.get("sources", [])) or "-")
PY
)
. "$(dirname "$0")/proc_sample.sh"

for dpi in 96 192; do
  for screen in $screens; do
    root="$work/root-$screen-$dpi"
    mkdir -p "$root"
    flags=()
    case $screen in
      missing) printf '{"root": "%s"}' "$root" ;;
      found) printf '{"root": "%s", "game": "%s"}' "$root" "$work/game" ;;
      ready)
        mkdir -p "$root/$repo"
        printf 'exit 0\n' >"$root/$repo/play-game.sh"
        printf '{"root": "%s", "game": "%s"}' "$root" "$work/game"
        ;;
      failure)
        mkdir -p "$root/$repo/.git"
        [ "$sources" = - ] || for dir in ${sources//,/ }; do mkdir -p "$root/$dir/.git"; done
        printf '{"root": "%s", "game": "%s"}' "$root" "$work/game"
        flags=(-build)
        ;;
      *) echo "window_idle: unknown screen $screen" >&2; exit 2 ;;
    esac >"$work/config/forgeway/$state"
    # The desktop's scale as X clients read it when they connect.
    echo "Xft.dpi: $dpi" >"$work/resources"
    xrdb -nocpp -override "$work/resources"
    HOME="$work/home" XDG_CONFIG_HOME="$work/config" "$exe" "${flags[@]}" &
    pid=$!
    sleep 3  # start-up, the failed build and the first frames are not part of the idle figure
    size=$(xwininfo -root -tree | awk '/recomp installer/ { print $(NF - 1) }' | cut -d+ -f1)
    sample_interval "$pid" "$seconds"
    peak=$(status_field "$pid" VmHWM)
    kill -TERM "$pid"
    code=0
    wait "$pid" || code=$?
    if [ "$screen" = failure ] && ! grep -qs '== exit code [1-9]' "$root"/logs/*.log; then
      echo "window_idle: the failure run did not end in a failed build" >&2
      exit 1
    fi
    awk -v dpi="$dpi" -v screen="$screen" -v size="$size" -v c="$cpu" -v w="$wakeups" \
      -v t="$elapsed" -v peak="$peak" -v code="$code" 'BEGIN {
        printf "k=%g (%s), %-7s  CPU %.3f %% of one core over %.1f s  wake-ups %.1f/s  peak RSS %.1f MB  exit %d\n",
          dpi / 96, size, screen, 100 * c / 1e9 / t, t, w / t, peak / 1024, code
      }'
  done
done
