#!/usr/bin/env bash
# The Linux suites again under the sanitizers: everything built with AddressSanitizer +
# UndefinedBehaviorSanitizer, and the suites whose code uses threads (sys, term, net, port, app,
# program) built
# with ThreadSanitizer. The presets send every report to a file in build/<preset>/reports, so
# that a report from a child process whose exit status no test looks at fails the run too.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/bootstrap.sh
failed=0
for preset in asan tsan; do
  reports="build/$preset/reports"
  rm -rf "$reports"
  mkdir -p "$reports"
  cmake --preset "$preset"
  cmake --build --preset "$preset" --parallel 2
  if [ "$preset" = tsan ]; then
    # The kill-during-save test forks a thousand single-threaded savers: nothing for
    # ThreadSanitizer to see, and minutes of its fork cost. AddressSanitizer runs it.
    ctest --preset "$preset" -E '\.StateSaveKilled\.' || failed=1
  else
    ctest --preset "$preset" || failed=1
  fi
  for report in "$reports"/*; do
    [ -e "$report" ] || continue
    echo "== $preset report $report" >&2
    cat "$report" >&2
    failed=1
  done
done
exit "$failed"
