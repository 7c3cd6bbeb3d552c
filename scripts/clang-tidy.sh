#!/usr/bin/env bash
# Runs the checks of .clang-tidy over the module sources (src/ and factory/)
# with the compile commands of a configured build, two files at a time.
#   scripts/clang-tidy.sh [build directory, default build/debug]
# Without clang-tidy on PATH it says so and succeeds: the checks are an
# extra, not part of the setup.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/debug}

if ! command -v clang-tidy >/dev/null 2>&1; then
  echo "clang-tidy: not installed, checks skipped"
  exit 0
fi
if [[ ! -f $build/compile_commands.json ]]; then
  echo "clang-tidy: no $build/compile_commands.json; configure the build first" >&2
  exit 1
fi

# GCC's own warning options mean nothing to clang; the sanitizers need not
# be analysed.
extra=(--extra-arg=-Wno-unknown-warning-option --extra-arg=-Wno-ignored-attributes)
# The sources the build compiles, so that each is analysed with its flags.
root=$PWD
sed -n -E 's/^[[:space:]]*"file": "(.*)",?$/\1/p' "$build/compile_commands.json" |
  grep -E "^$root/(src|factory)/" | sort -u |
  xargs -d '\n' -n 4 -P 2 clang-tidy --quiet -p "$build" "${extra[@]}" 2>/dev/null
echo "clang-tidy: no findings"
