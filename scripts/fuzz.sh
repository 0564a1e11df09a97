#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset: clang 16, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each of them in turn, then prints a table of runs.
#
#   scripts/fuzz.sh                  every target for 20 seconds (the short run)
#   scripts/fuzz.sh 300              every target for 300 seconds
#   scripts/fuzz.sh --runs 10000000  every target until it has made that many runs
#   scripts/fuzz.sh 600 --runs 10000000 glob   until either limit, only the targets named
#
# Each target works in build/fuzz/work/<target>/: the corpus it grows (kept between runs, so
# long runs go on where the last one stopped), its log and any crashing input (crash-*,
# timeout-*, oom-*). The hand-written seeds are fuzz/corpus/<target>/. Any crash fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

seconds=
runs=-1
targets=()
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    [0-9]*) seconds=$1; shift ;;
    *) targets+=("$1"); shift ;;
  esac
done
# Without a time, the short run's 20 seconds; with a number of runs alone, no time limit.
[ -n "$seconds" ] || { [ "$runs" -ge 0 ] && seconds=0 || seconds=20; }
if [ ${#targets[@]} -eq 0 ]; then
  targets=(clean transcript manifest state steps steam wildcard glob release flags unzip)
fi

scripts/bootstrap.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j 2 --target "${targets[@]/#/fuzz_}"

# The targets that write files do so under TMPDIR: a memory-backed folder when there is one.
tmp_parent=/dev/shm
[ -d "$tmp_parent" ] && [ -w "$tmp_parent" ] || tmp_parent=${TMPDIR:-/tmp}
tmp=$(mktemp -d "$tmp_parent/recomp-fuzz.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

failed=0
summary=()
for t in "${targets[@]}"; do
  work=$root/build/fuzz/work/$t
  mkdir -p "$work/corpus"
  options=(-max_total_time="$seconds" -runs="$runs" -timeout=30 -rss_limit_mb=2048
           -print_final_stats=1 -artifact_prefix="$work/")
  # The transcript target keeps its App between inputs on purpose; leak checks after every
  # input would scan its 5000 lines each time.
  [ "$t" = transcript ] && options+=(-detect_leaks=0)
  echo "fuzz: $t" >&2
  status=0
  (cd "$work" && TMPDIR=$tmp "$root/build/fuzz/fuzz/fuzz_$t" "${options[@]}" \
     corpus "$root/fuzz/corpus/$t" >log 2>&1) || status=$?
  count=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -n 1)
  time=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$work/log" | tail -n 1)
  rate=$(( ${count:-0} / (${time:-0} > 0 ? ${time:-1} : 1) ))
  result=ok
  if [ $status -ne 0 ]; then
    result="FAILED (exit $status, see $work/log)"
    failed=1
    tail -n 40 "$work/log" >&2
  fi
  summary+=("$(printf '%-11s %12s runs %8s/s  %s' "$t" "${count:-?}" "$rate" "$result")")
done

printf '%s\n' "${summary[@]}"
exit $failed
