#!/usr/bin/env bash
# The Windows build under wine, in a prefix of its own: the unit tests of
# the pure parts, the pipe tests against the .exe (transcripts and
# percek.txt byte for byte as on Linux, the error cases Windows can
# produce, the sample), and the console in tmux.
#   run_under_wine.sh WINDOWS_BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$(dirname "$0")/../.." && pwd)
wine=/usr/lib/wine/wine64
work=$(mktemp -d)
# The wine server keeps the prefix until it ends.
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
# Wine's own temporary files go with the prefix.
export WINEPREFIX=$work/prefix WINEDEBUG=-all LC_ALL=C.UTF-8 TMPDIR=$work
# The first start sets the prefix up.
"$wine" "$build/tests/windows_unit_tests.exe" --gtest_brief=1
# Then one wine server for the whole run: one that ends between two
# programs can meet the next one starting and drop it.
/usr/lib/wine/wineserver -k || true
/usr/lib/wine/wineserver -p
cd "$source/tests/e2e"
TELEFONSZAMLA="$build/src/telefonszamla.exe" TELEFONSZAMLA_WINE="$wine" \
  TELEFONSZAMLA_SOURCE="$source" python3 -m unittest \
  test_single_call test_call_log test_summary test_command_line test_failure_paths.SameFile \
  test_hostile.HostileLogs test_hostile.HostileStreams.test_standard_output_a_closed_pipe \
  test_wine_console
