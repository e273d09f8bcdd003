#!/usr/bin/env bash
# Runs every fuzz target for the given seconds on a scratch copy of its
# seeds. A crash, a sanitizer report or a time-out fails the run and leaves
# the input that caused it in the target's folder.
set -uo pipefail
binaries=$(cd "$1" && pwd)
seconds=$2
seeds=$(dirname "$0")/seeds
failed=0
for target in call_log integer_syntax six_byte_real key_decoder screen; do
  corpus=$(mktemp -d)
  cp "$seeds/$target"/* "$corpus/" 2>/dev/null
  log=$(mktemp)
  if (cd "$corpus" && ASAN_OPTIONS=abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1 \
      "$binaries/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$binaries/${target}-" "$corpus" >"$log" 2>&1); then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
    echo "fuzz $target: ${runs:-?} runs, no findings"
  else
    echo "fuzz $target: FAILED"
    tail -40 "$log"
    failed=1
  fi
  rm -rf "$corpus" "$log"
done
exit $failed
