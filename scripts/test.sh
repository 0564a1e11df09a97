#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds everything and runs every test suite:
# the Linux build and the benchmarks' build, a short run of every fuzz target, the portable Linux build, the Windows build
# under Wine (the libraries of these two are built once into caches outside the work tree, so
# only the first run is slow), then the Linux suites under the sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/bootstrap.sh
scripts/lint.sh
cmake --preset linux
cmake --build --preset linux
ctest --preset linux
# The benchmarks are built (not run: their goals are measured by hand), so a change to an
# interface they use cannot leave them broken.
cmake --preset bench
cmake --build build/bench

scripts/fuzz.sh 10

scripts/portable-test.sh

scripts/windows-test.sh

scripts/sanitize-test.sh
