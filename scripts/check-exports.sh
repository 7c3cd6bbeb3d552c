#!/usr/bin/env bash
# Checks that the Windows modules in <bin dir> export exactly their
# undecorated names: OrvUtil the seven exports, OrvFact CreateComponent.
set -euo pipefail
bin=$1

exports_of() {
  # The export table of objdump -p lists "[ordinal] name" rows after the
  # "[Ordinal/Name Pointer] Table" line.
  "${OBJDUMP:-i686-w64-mingw32-objdump}" -p "$1" | awk '/\[Ordinal\/Name Pointer\] Table/ {on=1; next}
                          on && /^\s*\[/ {print $NF; next}
                          on && NF == 0 {on=0}' | sort
}

check() {
  local module=$1; shift
  local expected actual
  expected=$(printf '%s\n' "$@" | sort)
  actual=$(exports_of "$bin/$module")
  if [[ "$expected" != "$actual" ]]; then
    echo "$module exports differ from the expected names:"
    diff <(echo "$expected") <(echo "$actual") || true
    exit 1
  fi
  echo "$module exports: $(echo $actual)"
}

check OrvUtil.dll CreateComponent GetComponentIDs SetDLLRegistry SetFactoryHandle \
  OrvakDllFreeMap OrvakDllCanUnloadNow OrvakSetDllSafe
if [[ -f "$bin/OrvFact.dll" ]]; then
  check OrvFact.dll CreateComponent
fi
