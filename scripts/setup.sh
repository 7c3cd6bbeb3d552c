#!/usr/bin/env bash
# Installs what this project needs on Debian 12 and is missing.
#   scripts/setup.sh          native build (compilers, CMake, Ninja, GoogleTest,
#                             Google Benchmark, OpenSSL, the ThreadSanitizer
#                             runtime; inih for the cache benchmark only; CLI11
#                             and nlohmann-json, header only, for orvak's
#                             command line and JSON output; for the tests of
#                             orvak's Debian package, man page and
#                             completions: dpkg-dev, groff, zsh and fish;
#                             clang with its libFuzzer runtime for the fuzz
#                             targets)
#   scripts/setup.sh --all    also the Windows cross compilers and Wine
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libssl-dev googletest libgtest-dev libgmock-dev
          libbenchmark-dev binutils libtsan2 libinih-dev libcli11-dev nlohmann-json3-dev
          dpkg-dev groff-base zsh fish clang libclang-rt-14-dev)
if [[ "${1:-}" == "--all" ]]; then
  packages+=(g++-mingw-w64-x86-64 g++-mingw-w64-i686 binutils-mingw-w64-x86-64
             binutils-mingw-w64-i686 wine wine64)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
  "${missing[@]}"
