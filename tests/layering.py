"""The layers of src/, as the includes make them: each folder includes only
itself and the folders below it, and only the platform layer includes a
header of the operating system.
Usage: layering.py SRC_DIR"""

import re
import sys
from pathlib import Path

# Each folder and the folders it may include, besides itself.
BELOW = {
    "platform": set(),
    "textio": {"platform"},
    "billing": {"textio", "platform"},
    "console": {"textio", "platform"},
    "flow": {"billing", "console", "textio", "platform"},
}
# Headers that only the platform layer may include: those of POSIX and of
# Windows (the C and C++ standard headers are everyone's).
SYSTEM = re.compile(r"^(unistd|fcntl|poll|termios|signal|windows|io|conio|emscripten)\.h$|^sys/")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)


def problems(src: Path) -> list[str]:
    found = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp", ".in"):
            continue
        relative = path.relative_to(src)
        layer = relative.parts[0] if len(relative.parts) > 1 else None
        for kind, header in INCLUDE.findall(path.read_text()):
            if kind == "<":
                if SYSTEM.search(header) and layer != "platform":
                    found.append(f"{relative}: includes the system header <{header}>")
                continue
            target = header.split("/", 1)[0]
            if layer is None or target not in BELOW:
                continue  # main.cpp sits above every layer
            if target != layer and target not in BELOW[layer]:
                found.append(f"{relative}: {layer} includes {header}, a layer above it")
    return found


def main() -> int:
    src = Path(sys.argv[1])
    missing = set(BELOW) - {p.name for p in src.iterdir() if p.is_dir()}
    if missing:
        print(f"no such layer in {src}: {', '.join(sorted(missing))}")
        return 1
    found = problems(src)
    for line in found:
        print(line)
    print(f"layering: {'clean' if not found else f'{len(found)} upward includes'}")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
