#!/usr/bin/env bash
# Fails when a source file includes across a layer edge that is not drawn:
#   platform <- base <- module <- runtime <- components <- exports
# (the platform uses base's ASCII helpers and mutex, which include nothing; the
# components do not reach past the runtime into the module layer); the
# factory module uses base and platform only; hosts (tools/, examples/) use
# the public headers and, of the platform, only the module loader and the
# process's own facts (its executable, whether a stream is a terminal).
# The build draws the same layers (orvak_layer_view); this check also sees
# the edges a layer skips.
#   scripts/check-layers.sh [source root]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# layer: the include folders it may use (besides its own).
declare -A allowed=(
  [include/orvak]="orvak"
  [src/platform]="platform base orvak"
  [src/base]="base platform orvak"
  [src/module]="module base platform orvak"
  [src/runtime]="runtime module base platform orvak"
  [src/components]="components runtime base platform orvak"
  [src/exports]="exports components runtime module base platform orvak"
  [factory]="factory base platform orvak"
  [tools]="orvak platform"
  [examples]="orvak platform"
)
# layer:folder: the only headers of that folder it may use (all when not
# listed). The ASCII helpers and the annotated mutex of base include nothing
# of this system, so the platform may use them.
declare -A only_headers=(
  [src/platform:base]="base/ascii.h base/mutex.h base/thread_annotations.h"
  [tools:platform]="platform/module_loader.h platform/process.h platform/write_refusal.h"
  [examples:platform]="platform/module_loader.h platform/process.h"
)
status=0
for layer in "${!allowed[@]}"; do
  [[ -d $layer ]] || continue
  while IFS= read -r -d '' file; do
    while IFS= read -r target; do
      folder=${target%%/*}
      case " ${allowed[$layer]} " in
        *" $folder "*) ;;
        *) echo "$file includes \"$target\": $layer may not use $folder/"; status=1; continue ;;
      esac
      only=${only_headers[$layer:$folder]:-}
      if [[ -n $only ]]; then
        case " $only " in
          *" $target "*) ;;
          *) echo "$file includes \"$target\": $layer may use only $only"
             status=1 ;;
        esac
      fi
    done < <(sed -n -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([a-z_]+\/[^"]+)".*/\1/p' "$file" |
             grep -E '^(platform|base|module|runtime|components|exports|factory|orvak)/' || true)
  done < <(find "$layer" -type f \( -name '*.h' -o -name '*.cc' -o -name '*.c' \) -print0)
done
[[ $status -eq 0 ]] && echo "layers: every include follows a drawn edge"
exit $status
