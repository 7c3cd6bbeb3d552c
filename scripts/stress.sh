#!/usr/bin/env bash
# The long versions of the reliability tests, which do not fit the test
# command's time: writers killed thousands of times per mutating operation,
# many writer processes at once, and the fuzz targets for minutes. Prints
# the figures that docs/RELIABILITY.md cites. Not part of scripts/test.sh.
#
#   scripts/stress.sh                 # scale 3, each fuzz target 60 s
#   ORVAK_STRESS_SCALE=50 ORVAK_FUZZ_SECONDS=600 scripts/stress.sh
#
# The scale multiplies the kills of every kill test and (up to 4x) the
# writer processes; the tests are the debug build's (AddressSanitizer and
# UBSan), the fuzz targets the fuzz preset's (clang, libFuzzer).
set -euo pipefail
cd "$(dirname "$0")/.."

export ORVAK_STRESS_SCALE="${ORVAK_STRESS_SCALE:-3}"
fuzz_seconds="${ORVAK_FUZZ_SECONDS:-60}"
out="build/stress"
mkdir -p "$out"

echo "== building (debug preset, the programs of the kill and writer tests)"
cmake --preset debug >/dev/null
cmake --build --preset debug --target profile_test ini_store_process_test file_system_platform_test >/dev/null

# program filter: runs one program's long tests and prints each case's
# kills or writers and its time, from the XML report.
run() {
  local program="$1" filter="$2" report="$out/$1.xml"
  echo "== $program $filter (scale $ORVAK_STRESS_SCALE)"
  if ! "build/debug/bin/$program" --gtest_filter="$filter" --gtest_output="xml:$report" \
      >"$out/$program.log" 2>&1; then
    tail -n 40 "$out/$program.log"
    echo "FAILED: $program (log: $out/$program.log)"
    exit 1
  fi
  python3 - "$report" <<'PY'
import sys, xml.etree.ElementTree as tree
for case in tree.parse(sys.argv[1]).iter("testcase"):
    figures = {p.get("name"): p.get("value") for p in case.iter("property")}
    figures.update({k: v for k, v in case.attrib.items() if k in ("kills", "writers")})
    shown = ", ".join(f"{k} {v}" for k, v in sorted(figures.items())
                      if k in ("kills", "writers", "pending_name_after_kill"))
    print(f"  {case.get('classname')}.{case.get('name')}: {shown or '-'}; "
          f"{float(case.get('time')):.1f} s, {case.get('result', 'run')}")
PY
}

run profile_test 'Rows/KilledWriterTest.*'
run ini_store_process_test 'IniStoreProcessTest.*:IniCacheProcessTest.*'
run file_system_platform_test 'Rows/KilledCopyTest.*'

echo "== fuzz targets, ${fuzz_seconds} s each (fuzz preset)"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz >/dev/null
for target in ini_cache_fuzz profile_parser_fuzz; do
  corpus="build/fuzz/corpus/${target%_fuzz}"
  seeds="fuzz/corpus/${target%_fuzz}"
  mkdir -p "$corpus"
  [[ -d $seeds ]] || seeds=""
  (cd build/fuzz && "bin/$target" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 "../../$corpus" ${seeds:+"../../$seeds"}) >"$out/$target.log" 2>&1 || {
    tail -n 40 "$out/$target.log"
    echo "FAILED: $target (log: $out/$target.log)"
    exit 1
  }
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/$target.log" | grep -o '[0-9]*$')
  echo "  $target: $runs runs in ${fuzz_seconds} s, no failure"
done
echo "All stress runs passed."
