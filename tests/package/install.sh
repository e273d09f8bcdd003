#!/usr/bin/env bash
# make install under a prefix of its own puts exactly the program, the manual
# pages and the documents there (none of the Debian package's own files),
# and make uninstall leaves the prefix as it was.
set -euo pipefail
source=$(cd "$(dirname "$0")/../.." && pwd)
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
touch "$prefix/already-there"
cd "$source"
make --no-print-directory install PREFIX="$prefix" >/dev/null
installed=$(cd "$prefix" && find . -type f | sort)
expected=$(printf '%s\n' ./already-there ./bin/telefonszamla \
  ./share/doc/telefonszamla/CHANGELOG.md ./share/doc/telefonszamla/LICENSE \
  ./share/doc/telefonszamla/README.md ./share/doc/telefonszamla/hivasok.txt \
  ./share/man/hu/man1/telefonszamla.1.gz ./share/man/man1/telefonszamla.1.gz | sort)
if [ "$installed" != "$expected" ]; then
  echo "make install put other files in place:"; diff <(echo "$expected") <(echo "$installed")
  exit 1
fi
make --no-print-directory uninstall >/dev/null
left=$(cd "$prefix" && find . -mindepth 1)
if [ "$left" != "./already-there" ]; then
  echo "make uninstall left the prefix changed:"; echo "$left"
  exit 1
fi
echo "install: the program, the manual pages and the documents; uninstall: the prefix as it was"
