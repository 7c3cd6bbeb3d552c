#!/usr/bin/env bash
# Fails when a source file includes across a layer edge that is not drawn:
#   os <- platform <- base <- module <- runtime <- components <- exports
# (the platform uses base's ASCII helpers and mutex, which include nothing; the
# components do not reach past the runtime into the module layer); the
# factory module uses base, platform and os only; hosts (tools/, examples/)
# use the public headers and, of the OS layer, only the module loader and
# the process's own facts (its executable, whether a stream is a terminal);
# orvak (tools/) also explains the configuration with base's own rules.
# The build draws the same layers (orvak_layer_view); this check also sees
# the edges a layer skips, and where system headers may be included.
#   scripts/check-layers.sh [source root]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# layer: the include folders it may use (besides its own).
declare -A allowed=(
  [include/orvak]="orvak"
  [src/os]="os"
  [src/platform]="platform os base orvak"
  [src/base]="base platform os orvak"
  [src/module]="module base platform os orvak"
  [src/runtime]="runtime module base platform os orvak"
  [src/components]="components runtime base platform os orvak"
  [src/exports]="exports components runtime module base platform os orvak"
  [factory]="factory base platform os orvak"
  [tools]="orvak os platform base"
  [examples]="orvak os"
)
# layer:folder: the only headers of that folder it may use (all when not
# listed). The ASCII helpers and the annotated mutex of base include nothing
# of this system, so the platform may use them.
declare -A only_headers=(
  [src/platform:base]="base/ascii.h base/mutex.h base/thread_annotations.h"
  [tools:os]="os/module_loader.h os/process.h"
  [tools:platform]="platform/write_refusal.h"
  [tools:base]="base/config_names.h base/config_chain.h base/cipher_key_rule.h"
  [examples:os]="os/module_loader.h os/process.h"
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
             grep -E '^(os|platform|base|module|runtime|components|exports|factory|orvak)/' || true)
  done < <(find "$layer" -type f \( -name '*.h' -o -name '*.cc' -o -name '*.c' \) -print0)
done

# System headers: a POSIX one only in the OS layer's Linux side; a Windows
# one only in the Windows sides of the OS layer and of the platform, which
# forwards to the system. The platform's Linux side builds on the OS layer.
posix_headers='unistd|fcntl|dirent|dlfcn|pthread|link|poll|termios|spawn|pwd|grp|sys/[a-z_/]+'
windows_headers='windows|winbase|winnt|winerror|winreg|shellapi|shlobj|bcrypt|io|direct'
check_system_headers() {
  local pattern=$1 kind=$2
  shift 2
  local -a allowed_dirs=("$@")
  for dir in src factory tools examples include; do
    [[ -d $dir ]] || continue
    while IFS=: read -r file _ header; do
      local ok=0
      for allowed_dir in "${allowed_dirs[@]}"; do
        [[ $file == "$allowed_dir"/* ]] && ok=1
      done
      if [[ $ok -eq 0 ]]; then
        echo "$file includes $header: a $kind system header belongs in ${allowed_dirs[*]}"
        status=1
      fi
    done < <(grep -rnoE --include='*.h' --include='*.cc' --include='*.c' \
               "^[[:space:]]*#[[:space:]]*include[[:space:]]*<($pattern)\.h>" "$dir" |
             sed -E 's/:[[:space:]]*#[[:space:]]*include[[:space:]]*/:/' || true)
  done
}
check_system_headers "$posix_headers" POSIX src/os/posix
check_system_headers "$windows_headers" Windows src/os/win32 src/platform/win32

[[ $status -eq 0 ]] && echo "layers: every include follows a drawn edge"
exit $status
