#!/usr/bin/env bash
# Runs clang-tidy 16 (the checks of .clang-tidy) over the sources that the Linux build compiles,
# or over the files named. Not part of the test command: a run over the tree takes minutes.
# usage: scripts/tidy.sh [file.cpp ...]
set -euo pipefail
cd "$(dirname "$0")/.."

command -v clang-tidy-16 >/dev/null || scripts/bootstrap.sh
[ -f build/linux/compile_commands.json ] || cmake --preset linux >/dev/null
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files -- 'src/*.cpp' 'tests/*.cpp' | grep -v '_windows\(_test\)\?\.cpp$')
fi
# clang 16 supports what libstdc++ 12's <expected> needs but does not announce it.
printf '%s\n' "${files[@]}" | xargs -P 2 -n 4 clang-tidy-16 -p build/linux --quiet \
  --extra-arg=-std=c++2b --extra-arg=-U__cpp_concepts --extra-arg=-D__cpp_concepts=202002L
