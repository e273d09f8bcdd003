#!/usr/bin/env bash
# The page's packages without the registry: web/node_modules/ as npm ci
# left it matches the lock, a copy of it with one package at another
# version does not, and with the tree in place the page builds with the
# registry unreachable (npm ci is not run at all).
#   offline_packages.sh WEB_BUILD_DIR
set -euo pipefail
build=$1
source=$(cd "$(dirname "$0")/../.." && pwd)
cd "$source"
python3 tools/npm_tree_matches.py web
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
cp web/package-lock.json "$copy/"
cp -a web/node_modules "$copy/"
python3 tools/npm_tree_matches.py "$copy"
python3 - "$copy" <<'PYTHON'
import json, sys
from pathlib import Path
manifest = Path(sys.argv[1]) / "node_modules" / "@xterm" / "xterm" / "package.json"
package = json.loads(manifest.read_text())
package["version"] = "0.0.0"
manifest.write_text(json.dumps(package))
PYTHON
if python3 tools/npm_tree_matches.py "$copy" >/dev/null; then
  echo "a tree with another version of a package was taken for the locked one"
  exit 1
fi
npm_config_registry=http://127.0.0.1:9/ npm_config_cache="$copy/cache" npm_config_fetch_retries=0 \
  make --no-print-directory web WEB_DIR="$build" >/dev/null
echo "the page's packages: the tree is checked against the lock, and the page builds with no registry"
