"""The layering check catches what it claims: each violation planted alone
in a copy of src/ is reported, and the copy as it is stays clean.
Usage: layering_test.py SRC_DIR"""

import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

CHECK = Path(__file__).resolve().parent / "layering.py"

# Where each violation goes, what it adds, and a word the report must hold.
PLANTED = [
    ("billing/call_rules.cpp", "#include <langinfo.h>", "<langinfo.h>"),
    ("billing/call_rules.cpp", "#include <pty.h>", "<pty.h>"),
    ("billing/call_rules.cpp", "#include <locale.h>", "<locale.h>"),
    ("billing/call_rules.cpp", '#include "../console/console.h"', "console/console.h"),
    ("billing/call_rules.cpp", '#include "platform/posix/break_key.h"', "posix family"),
    ("platform/windows/terminal.cpp", '#include "platform/posix/break_key.h"', "posix family"),
    ("platform/web/terminal.cpp", '#include "../windows/handles.h"', "windows family"),
    ("console/screen_model.h", '#include "console/renderer.h"', "order of console"),
    ("textio/text_stream.h", '#include "textio/program_stop.h"', "order of textio"),
    ("console/new_concept.h", "#pragma once", "no place in the order"),
    ("flow/call_log.cpp", "#ifdef _WIN32\n#endif", "(_WIN32)"),
    ("textio/text_stream.cpp", "#if defined(__linux__) && 1\n#endif", "(__linux__)"),
    ("platform/web/terminal.cpp", "#include <termios.h>", "<termios.h>, no system header"),
    ("platform/common/sequence_screen.cpp", "#include <windows.h>", "of the common part"),
    ("platform/terminal.h", "#include <unistd.h>", "the platform's interfaces"),
    ("billing/call_rules.h", "inline int CallsSoFar = 0;", "global CallsSoFar"),
    ("flow/run_state.h", "extern int RunsSoFar;", "global RunsSoFar"),
    ("console/console.h", "static inline constinit bool Shown{false};", "global Shown"),
]


def check(src: Path) -> subprocess.CompletedProcess:
    return subprocess.run([sys.executable, str(CHECK), str(src)], stdout=subprocess.PIPE,
                          text=True)


def main() -> int:
    source = Path(sys.argv[1])
    failed = 0
    with tempfile.TemporaryDirectory(prefix="telefonszamla-layering-") as work:
        pristine = Path(work) / "pristine"
        shutil.copytree(source, pristine)
        clean = check(pristine)
        if clean.returncode != 0:
            print(f"FAIL the copy as it is is not clean:\n{clean.stdout}")
            failed += 1
        for number, (file, line, word) in enumerate(PLANTED):
            src = Path(work) / f"planted-{number}"
            shutil.copytree(pristine, src)
            target = src / file
            text = target.read_text() if target.exists() else ""
            target.write_text(f"{line}\n{text}")
            found = check(src)
            caught = found.returncode != 0 and word in found.stdout
            print(f"{'ok  ' if caught else 'FAIL'} {line!r} in {file}")
            if not caught:
                print(found.stdout)
                failed += 1
    print(f"{len(PLANTED) + 1 - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
