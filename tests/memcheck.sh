#!/usr/bin/env bash
# One whole run of the program under valgrind's memcheck, on the sample log:
# no error and no leak.
set -euo pipefail
program=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$source/sample/hivasok.txt" "$work/"
cd "$work"
printf '3912345678\r\n10\r\n0\r\n0\r\n10\r\n1\r\n1\r\n\r\n' |
  valgrind --quiet --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect \
    --track-fds=no "$program" > output.txt
grep -q 'fizetendô : 7469.57' output.txt
cmp percek.txt "$source/tests/e2e/golden/sample_percek.txt"
echo "memcheck: no errors"
