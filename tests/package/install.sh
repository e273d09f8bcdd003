#!/usr/bin/env bash
# make install under a prefix of its own puts exactly the program, the manual
# pages and the documents there (none of the Debian package's own files),
# and make uninstall leaves the prefix as it was; the same staged under a
# DESTDIR, where uninstall removes the staged files and nothing else, and
# refuses when told another DESTDIR. The build folders are made outside the
# source tree.
set -euo pipefail
source=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$source"
expected=$(printf '%s\n' ./already-there ./bin/telefonszamla \
  ./share/doc/telefonszamla/CHANGELOG.md ./share/doc/telefonszamla/LICENSE \
  ./share/doc/telefonszamla/README.md ./share/doc/telefonszamla/hivasok.txt \
  ./share/man/hu/man1/telefonszamla.1.gz ./share/man/man1/telefonszamla.1.gz | sort)
installing() { make --no-print-directory INSTALL_DIR="$work/build-install" "$@"; }
files_in() { (cd "$1" && find . -type f | sort); }

# A real install under a prefix, and a staged one of another prefix.
prefix="$work/prefix"
mkdir -p "$prefix"
touch "$prefix/already-there"
installing install PREFIX="$prefix" >/dev/null
if [ "$(files_in "$prefix")" != "$expected" ]; then
  echo "make install put other files in place:"; diff <(echo "$expected") <(files_in "$prefix")
  exit 1
fi
cp -r "$work/build-install" "$work/build-install-real"
stage="$work/stage"
mkdir -p "$stage/usr/local"
touch "$stage/usr/local/already-there"
installing install DESTDIR="$stage" PREFIX=/usr/local >/dev/null
if [ "$(files_in "$stage/usr/local")" != "$expected" ]; then
  echo "make install DESTDIR= put other files in place:"
  diff <(echo "$expected") <(files_in "$stage/usr/local"); exit 1
fi
if installing uninstall DESTDIR="$work/elsewhere" >/dev/null 2>&1; then
  echo "make uninstall took another DESTDIR than the install's"; exit 1
fi
said=$(installing uninstall)
if [ "$(cd "$stage" && find . -type f)" != "./usr/local/already-there" ] ||
  [ "$(files_in "$prefix")" != "$expected" ]; then
  echo "make uninstall after a staged install removed the wrong files:"
  find "$stage" "$prefix" -type f; exit 1
fi
case "$said" in "uninstalled 7 files from $stage/usr/local") ;; *)
  echo "make uninstall said: $said"; exit 1 ;; esac
if installing uninstall >/dev/null 2>&1; then
  echo "a second make uninstall found something to remove"; exit 1
fi
# The real install's record: uninstall leaves its prefix as it was.
rm -rf "$work/build-install" && mv "$work/build-install-real" "$work/build-install"
installing uninstall >/dev/null
left=$(cd "$prefix" && find . -mindepth 1)
if [ "$left" != "./already-there" ]; then
  echo "make uninstall left the prefix changed:"; echo "$left"
  exit 1
fi
# A DESTDIR given relative to the folder make runs in, the same both times.
relative=$(realpath --relative-to="$source" "$work/relative")
installing install DESTDIR="$relative" PREFIX=/usr/local >/dev/null
if ! installing uninstall DESTDIR="$relative" >/dev/null; then
  echo "make uninstall refused the relative DESTDIR that make install was given"; exit 1
fi
if [ -n "$(find "$work/relative" -type f)" ]; then
  echo "make uninstall with a relative DESTDIR left files:"; find "$work/relative" -type f; exit 1
fi
echo "install: the program, the manual pages and the documents, staged or not; uninstall: exactly those"
