"""Whether web/node_modules/ holds exactly what web/package-lock.json pins:
every package at its place and version (an optional one may be absent, as
npm leaves those for other systems out). Exit 0 when it does, so that the
build can skip npm ci, which would empty the folder and ask the registry
again, also for a folder copied from another machine.
Usage: npm_tree_matches.py WEB_DIR"""

import json
import sys
from pathlib import Path


def mismatch(web: Path) -> str | None:
    lock = json.loads((web / "package-lock.json").read_text())
    for place, package in lock.get("packages", {}).items():
        if not place:
            continue  # the page itself
        manifest = web / place / "package.json"
        if not manifest.exists():
            if package.get("optional"):
                continue
            return f"{place} is missing"
        installed = json.loads(manifest.read_text()).get("version")
        if installed != package.get("version"):
            return f"{place} is {installed}, the lock pins {package.get('version')}"
    return None


def main() -> int:
    web = Path(sys.argv[1])
    if not (web / "node_modules").is_dir():
        return 1
    problem = mismatch(web)
    if problem:
        print(f"web/node_modules/ does not match the lock: {problem}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
