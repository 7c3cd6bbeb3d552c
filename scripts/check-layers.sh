#!/usr/bin/env bash
# Fails when a source file includes across a layer edge that is not drawn:
#   platform <- base <- module <- runtime <- components
# the factory module uses base and platform only; hosts (tools/, examples/)
# use the public headers and, of the platform, only the module loader and
# the process's own facts (its executable, whether a stream is a terminal).
# The one composition root may name the components.
#   scripts/check-layers.sh [source root]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# layer: the include folders it may use (besides its own).
declare -A allowed=(
  [include/orvak]="orvak"
  [src/platform]="platform orvak"
  [src/base]="base platform orvak"
  [src/module]="module base platform orvak"
  [src/runtime]="runtime module base platform orvak"
  [src/components]="components runtime base platform orvak"
  [factory]="factory base platform orvak"
  [tools]="orvak platform"
  [examples]="orvak platform"
)
# layer: the only platform headers it may use (all when not listed).
declare -A platform_headers=(
  [tools]="platform/module_loader.h platform/process.h platform/write_refusal.h"
  [examples]="platform/module_loader.h platform/process.h"
)
# file: a further folder it may use.
declare -A exceptions=(
  [src/module/builtin_creators.cc]="components"
)

status=0
for layer in "${!allowed[@]}"; do
  [[ -d $layer ]] || continue
  while IFS= read -r -d '' file; do
    while IFS= read -r target; do
      folder=${target%%/*}
      case " ${allowed[$layer]} ${exceptions[$file]:-} " in
        *" $folder "*) ;;
        *) echo "$file includes \"$target\": $layer may not use $folder/"; status=1; continue ;;
      esac
      if [[ $folder == platform && -n ${platform_headers[$layer]:-} ]]; then
        case " ${platform_headers[$layer]} " in
          *" $target "*) ;;
          *) echo "$file includes \"$target\": $layer may use only ${platform_headers[$layer]}"
             status=1 ;;
        esac
      fi
    done < <(sed -n -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([a-z_]+\/[^"]+)".*/\1/p' "$file" |
             grep -E '^(platform|base|module|runtime|components|factory|orvak)/' || true)
  done < <(find "$layer" -type f \( -name '*.h' -o -name '*.cc' -o -name '*.c' \) -print0)
done
[[ $status -eq 0 ]] && echo "layers: every include follows a drawn edge"
exit $status
