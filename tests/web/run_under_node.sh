#!/usr/bin/env bash
# The WebAssembly program under node, on pipes and the machine's files: the
# pipe tests that compare whole results, exactly as for the native program;
# then the page in a headless browser, and the size of the site.
#   run_under_node.sh WEB_BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$(dirname "$0")/../.." && pwd)
for tool in node chromium; do
  command -v "$tool" >/dev/null || { echo "$tool is needed for the web tests"; exit 1; }
done
(cd "$source/tests/e2e" &&
  TELEFONSZAMLA="$build/src/telefonszamla_node.js" TELEFONSZAMLA_WINE="node --no-experimental-fetch" \
  TELEFONSZAMLA_SOURCE="$source" python3 -m unittest \
  test_single_call test_call_log test_summary test_command_line test_hostile.HostileLogs \
  test_hostile.HostileStreams.test_call_log_a_named_pipe \
  test_hostile.HostileStreams.test_minutes_file_a_named_pipe)
# Node puts the null device in place of a closed standard handle before the
# program starts, so the program cannot know: a run with standard output
# closed is complete, with nothing on standard error (the native program:
# 162 at 0001:0162).
workdir=$(mktemp -d)
trap 'rm -rf "$workdir"' EXIT
cp "$source/sample/hivasok.txt" "$workdir/"
status=0
(cd "$workdir" && printf '3912345678\n10\n0\n0\n10\n1\n1\n\n' |
  node --no-experimental-fetch "$build/src/telefonszamla_node.js" 1>&- 2>"$workdir/stderr") ||
  status=$?
if [ "$status" -ne 0 ] || [ -s "$workdir/stderr" ] ||
  ! cmp -s "$workdir/percek.txt" "$source/tests/e2e/golden/sample_percek.txt"; then
  echo "the node build with standard output closed: exit $status, $(cat "$workdir/stderr")"
  exit 1
fi
echo "the node build with standard output closed: complete, as node hides the closed handle"
# A signal from outside ends the node build by node's own default action,
# at once and with no stop, as the README says: SIGTERM at the first prompt.
status=0
rm -f "$workdir/percek.txt"
mkfifo "$workdir/input"
exec 3<>"$workdir/input"  # an input that never ends, held open here
cd "$workdir"
node --no-experimental-fetch "$build/src/telefonszamla_node.js" <input >out & pid=$!
while ! grep -q 'Adjon meg' out 2>/dev/null; do sleep 0.05; done
kill -TERM "$pid"
wait "$pid" || status=$?
exec 3>&-
cd "$source"
if [ "$status" -ne 143 ] || [ -e "$workdir/percek.txt" ]; then
  echo "the node build and SIGTERM: exit $status, not ended by the signal at once"
  exit 1
fi
echo "the node build and SIGTERM: ended by node's default action, as documented"
node "$source/tests/web/page_test.mjs" "$build/site" "$source/tests/e2e/golden"
python3 - "$build/site" <<'PYTHON'
import gzip, sys
from pathlib import Path
site = Path(sys.argv[1])
size = sum(len(gzip.compress(p.read_bytes(), 9)) for p in site.iterdir() if p.suffix != ".png")
print(f"the site compressed: {size // 1024} KB")
if size > 1024 * 1024:
    sys.exit("the site is larger than 1 MB compressed")
if "MIT licence" not in (site / "index.html").read_text():
    sys.exit("the page does not state the licences")
PYTHON
