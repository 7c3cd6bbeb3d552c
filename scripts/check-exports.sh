#!/usr/bin/env bash
# Checks that the i686 Windows modules in <bin dir> export exactly their
# undecorated names: OrvUtil the seven exports, OrvFact CreateComponent.
set -euo pipefail
bin=$1
check=$(dirname "$0")/../tests/module/check_module_exports.sh
export OBJDUMP=i686-w64-mingw32-objdump
"$check" "$bin/OrvUtil.dll" CreateComponent GetComponentIDs SetDLLRegistry SetFactoryHandle \
  OrvakDllFreeMap OrvakDllCanUnloadNow OrvakSetDllSafe
if [[ -f "$bin/OrvFact.dll" ]]; then
  "$check" "$bin/OrvFact.dll" CreateComponent
fi
