#!/usr/bin/env bash
# The main job in one minute: builds orvak and the modules (release), then
# uses them from the command line in a temporary directory: plain and
# encrypted values in a sample INI file, its sections and keys, the file
# itself, and a walk over a small directory tree.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target orvak >/dev/null

orvak_binary="$PWD/build/release/bin/orvak"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Shows each command as a user would type it, then runs it.
run() {
  printf '\n$ orvak'
  local argument
  for argument in "$@"; do
    if [[ $argument =~ ^[A-Za-z0-9_./:=+-]+$ ]]; then
      printf ' %s' "$argument"
    else
      printf " '%s'" "$argument"
    fi
  done
  printf '\n'
  "$orvak_binary" "$@"
}

echo "== orvak $("$orvak_binary" --version | cut -d' ' -f2), working in $work"
run ini set app.ini General user "Ann Lee"
run ini set app.ini General visits 42 --int
run ini set app.ini Database url "postgres://db:5432/app?ssl=1"
# A secret from standard input never shows in the process list.
printf '\n$ echo %s | orvak ini set app.ini Database password --value-stdin --encrypt\n' \
  "'s3cr=t with 100% of it'"
echo 's3cr=t with 100% of it' | "$orvak_binary" ini set app.ini Database password --value-stdin --encrypt
run ini get app.ini General user
run ini get app.ini General visits --int
run ini get app.ini Database password --encrypt
run ini sections app.ini
run ini keys app.ini General --values
printf '\n$ cat app.ini   # the password: a hashed key and an encrypted value\n'
cat app.ini
run fs mkdir site/docs/img
run fs write site/index.html "<h1>hello</h1>"
run text append site/docs/guide.txt "first line" "second line"
run fs walk site
run text cat site/docs/guide.txt
echo
echo "== demo done: every command above exited 0"
