#!/usr/bin/env bash
# Runs every test: the native debug build (AddressSanitizer + UBSan) with its
# tests, clang-tidy's checks where it is installed, the concurrency tests
# again under ThreadSanitizer, the INI cache's fuzz target for a bounded time,
# the Windows x86_64 build with its tests under Wine, and the Windows i686
# build, compiled, linked and its exports checked. Every build treats
# warnings as errors (ORVAK_WERROR in CMakePresets.json).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh --all

echo "== native debug build (ASan + UBSan)"
cmake --preset debug
cmake --build --preset debug
ctest --preset debug

echo "== clang-tidy (.clang-tidy) over src/ and factory/"
# Skipped, with a message, where clang-tidy is not installed.
scripts/clang-tidy.sh build/debug

echo "== native ThreadSanitizer build, concurrency tests"
# Builds only the programs whose cases carry the label "concurrency".
cmake --preset tsan
cmake --build --preset tsan
ctest --preset tsan

echo "== fuzz targets (clang, libFuzzer, ASan + UBSan), the INI cache's for ${ORVAK_FUZZ_SECONDS:=45} s"
# Builds only the fuzz targets; being clang, this build also checks the lock
# annotations (-Wthread-safety) of the module's objects and the platform. The run starts from the seeds in the source
# tree and keeps what it finds in a scratch corpus of the build; a failure
# ends the run with an error and leaves its input in build/fuzz (crash-*).
cmake --preset fuzz
cmake --build --preset fuzz
mkdir -p build/fuzz/corpus/ini_cache
(cd build/fuzz && bin/ini_cache_fuzz -max_total_time="$ORVAK_FUZZ_SECONDS" -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=1 corpus/ini_cache ../../fuzz/corpus/ini_cache)

echo "== Windows x86_64 build, tests under Wine"
cmake --preset win64
cmake --build --preset win64
export WINEDEBUG=-all
export WINEPREFIX="$PWD/build/win64/wineprefix"
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
# Create the prefix once, before tests start in parallel.
/usr/lib/wine/wine64 cmd /c exit >/dev/null 2>&1 || true
ctest --preset win64

echo "== Windows i686 build"
cmake --preset win32
cmake --build --preset win32
scripts/check-exports.sh build/win32/bin

echo "All tests passed."
