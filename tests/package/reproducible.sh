#!/usr/bin/env bash
# Two builds of the program from folders of different names must give the
# same binary, byte for byte, debugging information included; the same for
# the Windows program and its zip, when its compiler is there.
set -euo pipefail
source=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for folder in first "second-of-another-length"; do
  mkdir -p "$work/$folder"
  (cd "$source" && git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$work/$folder")
  cmake -S "$work/$folder" -B "$work/$folder/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTELEFONSZAMLA_TESTS=OFF >/dev/null
  cmake --build "$work/$folder/build" --target telefonszamla >/dev/null
done
cmp "$work/first/build/src/telefonszamla" "$work/second-of-another-length/build/src/telefonszamla"
echo "reproducible: the same binary from two folders"
if command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  for folder in first "second-of-another-length"; do
    cmake -S "$work/$folder" -B "$work/$folder/build-windows" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$work/$folder/cmake/mingw-w64-x86_64.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DTELEFONSZAMLA_TESTS=OFF >/dev/null
    cmake --build "$work/$folder/build-windows" --target telefonszamla >/dev/null
  done
  cmp "$work/first/build-windows/src/telefonszamla.exe" \
    "$work/second-of-another-length/build-windows/src/telefonszamla.exe"
  echo "reproducible: the same Windows program from two folders"
  # The zip, made at two moments from two folders.
  for folder in first "second-of-another-length"; do
    (cd "$work/$folder/build-windows" && cpack >/dev/null)
    sleep 1
  done
  cmp "$work"/first/build-windows/telefonszamla-*-windows-x86_64.zip \
    "$work"/second-of-another-length/build-windows/telefonszamla-*-windows-x86_64.zip
  echo "reproducible: the same Windows zip from two folders, made at two moments"
fi
