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
  test_single_call test_call_log test_summary test_command_line test_hostile.HostileLogs)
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
