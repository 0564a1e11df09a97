#!/usr/bin/env bash
# The Linux suites again, built with AddressSanitizer + UndefinedBehaviorSanitizer, then with
# ThreadSanitizer. Any report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/bootstrap.sh
for preset in asan tsan; do
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
