#!/usr/bin/env bash
# The main job: builds the release configuration and runs the command-line
# host on the module beside it. Extra arguments go to the host.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

cmake --preset release >/dev/null
cmake --build --preset release
if [[ $# -eq 0 ]]; then
  set -- info
fi
exec build/release/bin/orvak "$@"
