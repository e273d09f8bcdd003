#!/usr/bin/env bash
# The program of another machine under qemu-user (or of this machine, built
# with another C++ library, as it is): its unit tests, then the
# pipe tests that compare whole results (the single-call check, the call
# log, the summary with the sample, the options, hostile logs, a log past
# 4 GiB), exactly as for this machine's program.
#   run_under_qemu.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$(dirname "$0")/../.." && pwd)
toolchain=$(sed -n 's/^CMAKE_TOOLCHAIN_FILE:[A-Z]*=//p' "$build/CMakeCache.txt")
case "$toolchain" in /*) ;; *) toolchain="$source/$toolchain" ;; esac
# A build for this machine (another C++ library) names no emulator.
emulator=$(sed -n 's/^set(CROSS_QEMU \(.*\))$/\1/p' "$toolchain")
if [ -n "$emulator" ]; then
  command -v "$emulator" >/dev/null || { echo "$emulator is needed to run $(basename "$build")"; exit 1; }
fi
ctest --test-dir "$build" --output-on-failure
cd "$source/tests/e2e"
TELEFONSZAMLA="$build/src/telefonszamla" TELEFONSZAMLA_WINE="$emulator" \
  TELEFONSZAMLA_SOURCE="$source" python3 -m unittest \
  test_single_call test_call_log test_summary test_command_line test_hostile.HostileLogs \
  test_failure_paths.LargeFiles
