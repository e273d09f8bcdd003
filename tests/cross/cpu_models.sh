#!/usr/bin/env bash
# The x86-64 program on processors narrower than this one, under qemu-user:
# the record scan picks the widest unit each has (words alone without
# SSE4.1, SSE4.1 without AVX2 or BMI2, AVX2 with both), its differential
# tests pass on each, and the program reads the sample to the byte.
#   cpu_models.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$(dirname "$0")/../.." && pwd)
qemu=qemu-x86_64-static
command -v "$qemu" >/dev/null || { echo "$qemu is needed to run the program as on other processors"; exit 1; }
[ "$(uname -m)" = x86_64 ] || { echo "the processor models are those of x86-64"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$source/sample/hivasok.txt" "$work/"
failed=0
while read -r model units; do
  said=$("$qemu" -cpu "$model" "$build/tests/textio_tests" --gtest_brief=1 \
    --gtest_filter='RecordScanTest.*' 2>&1) || { echo "$model: the scan tests failed"; echo "$said"; failed=1; continue; }
  ran=$(printf '%s\n' "$said" | sed -n 's/^record scan units on this machine: //p')
  if [ "$ran" != "${units//,/ }" ]; then
    echo "$model: the scan ran with '$ran', not '${units//,/ }'"; failed=1; continue
  fi
  rm -f "$work/percek.txt"
  (cd "$work" && printf '3912345678\n10\n0\n0\n10\n1\n1\n\n' | "$qemu" -cpu "$model" "$build/src/telefonszamla" >/dev/null 2>&1)
  if ! cmp -s "$work/percek.txt" "$source/tests/e2e/golden/sample_percek.txt"; then
    echo "$model: the sample's percek.txt is not the golden one"; failed=1; continue
  fi
  echo "$model: $ran"
done <<'MODELS'
core2duo words
Nehalem words,sse4.1
Haswell,-bmi2 words,sse4.1
Haswell words,sse4.1,avx2
MODELS
exit $failed
