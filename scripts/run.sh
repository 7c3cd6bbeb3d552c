#!/usr/bin/env bash
# Builds orvak and the modules (release) and runs orvak with the arguments
# given (default: info). scripts/demo.sh shows what it does.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

cmake --preset release >/dev/null
cmake --build --preset release --target orvak
if [[ $# -eq 0 ]]; then
  set -- info
fi
exec build/release/bin/orvak "$@"
