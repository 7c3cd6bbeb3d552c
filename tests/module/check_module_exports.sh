#!/usr/bin/env bash
# check_module_exports.sh <module file> <name>...
# Passes when the module exports exactly the given names: the dynamic symbol
# table of a .so (defined symbols), the export table of a .dll.
set -euo pipefail
module=$1; shift
expected=$(printf '%s\n' "$@" | sort)
case "$module" in
  *.so)
    actual=$(nm -D --defined-only "$module" | awk '{print $NF}' | sort) ;;
  *.dll)
    objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
    actual=$("$objdump" -p "$module" | awk '/\[Ordinal\/Name Pointer\] Table/ {on=1; next}
                                            on && /^[ \t]*\[/ {print $NF; next}
                                            on && NF == 0 {on=0}' | sort) ;;
  *) echo "unknown module kind: $module"; exit 2 ;;
esac
if [[ "$expected" != "$actual" ]]; then
  echo "exports of $module differ (< expected, > actual):"
  diff <(echo "$expected") <(echo "$actual") || true
  exit 1
fi
echo "$module exports exactly: $(echo $actual)"
