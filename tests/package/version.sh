#!/usr/bin/env bash
# The version a build says: the release's own at the release's commit and in
# sources that are no checkout; with the commits after it (count and hash)
# in a checkout that has moved on.
set -euo pipefail
source=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree/tools"
cp "$source/tools/build_version.sh" "$work/tree/tools/"
printf 'project(telefonszamla VERSION 2.3.4 LANGUAGES CXX)\n' > "$work/tree/CMakeLists.txt"
says() { sh "$work/tree/tools/build_version.sh" 2.3.4; }
expect() {
  if [ "$(says)" != "$1" ]; then echo "the version is $(says), not $1 ($2)"; exit 1; fi
}
expect 2.3.4 "sources that are no checkout"
git() { command git -C "$work/tree" -c user.name=t -c user.email=t@example.org "$@"; }
git init -q
git add -A && git commit -qm "the release"
expect 2.3.4 "the release's own commit"
echo more > "$work/tree/README" && git add -A && git commit -qm "after it"
echo more >> "$work/tree/README" && git commit -qam "and again"
expect "2.3.4+2.g$(git rev-parse --short=7 HEAD)" "two commits after the release"
echo "version: the release's at its commit and outside a checkout, with the commits after it"
