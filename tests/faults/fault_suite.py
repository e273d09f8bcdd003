"""Every system call of a whole run failing in turn, and signals at random
moments: whatever goes wrong, the run never ends with 0 unless all is
right, loses no line that passed its checks, and gives the terminal back.

Each system call of the kinds below fails, one per run, as its N-th call
after the program has started (the dynamic loader's calls come first and
are not the program's), with the errors that call can really give; strace
does the failing. Every run is checked against one invariant:
  - exit 0 only with the complete minutes file and the complete transcript;
  - an interrupted call (EINTR) never makes a run fail;
  - otherwise the failure line, with an error number of the program's, and
    a minutes file that is an exact prefix of the complete one (or the old
    file untouched, when the run failed before opening it);
  - after terminal-mode runs, the terminal's modes, autowrap and cursor as
    before.
Usage: fault_suite.py PROGRAM (also run by ctest)."""

import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass
from pathlib import Path

PROGRAM = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.environ["TELEFONSZAMLA"])
os.environ["TELEFONSZAMLA"] = PROGRAM  # for the panes, before they are imported
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))

from calls import log_bytes, minutes_bytes, random_calls  # noqa: E402
from terminal import Pane, sane  # noqa: E402
DIALOGUE = b"3912345678\r\n10\r\n0\r\n0\r\n10\r\n1\r\n1\r\n\r\n"
OLD_MINUTES = b"an old minutes file, longer than the new one\r\n" * 2000
ERRORS = {
    "read": ["EIO", "EINTR", "EAGAIN"],
    "write": ["EIO", "ENOSPC", "EFBIG", "EINTR", "EAGAIN"],
    "openat": ["EMFILE", "EACCES", "EINTR", "EIO"],
    "close": ["EIO", "EINTR"],
    "newfstatat": ["EIO"],
    "ioctl": ["EIO", "EINTR"],
    "pselect6": ["EINTR", "EIO"],
    "ftruncate": ["EIO", "EINTR"],
}
PROGRAM_ERRORS = {2, 3, 4, 5, 101, 106, 150, 152, 162, 203}
FAILURE = re.compile(rb"Runtime error (\d{3}) at [0-9A-F]{4}:[0-9A-F]{4}\.\r\n")
MOST_PER_KIND = 60
WORKERS = 2


@dataclass
class Outcome:
    label: str
    problem: str | None


class Fixture:
    """A call log, the complete minutes file and transcript it gives, and
    the count of each kind of system call in a clean run."""

    def __init__(self, records: int):
        self.root = Path(tempfile.mkdtemp(prefix="telefonszamla-faults-"))
        calls = random_calls(records, seed=records)
        self.log = log_bytes(calls)
        self.minutes = minutes_bytes(calls)
        workdir = self.workdir()
        trace = self.root / "trace.txt"
        clean = subprocess.run(["strace", "-f", "-qq", "-o", str(trace), "-e",
                                "trace=" + ",".join([*ERRORS, "fcntl"]), PROGRAM],
                               cwd=workdir, input=DIALOGUE, stdout=subprocess.PIPE, timeout=60)
        if clean.returncode != 0 or (workdir / "percek.txt").read_bytes() != self.minutes:
            raise SystemExit("the clean run is not right: no faults can be judged")
        self.transcript = clean.stdout
        self.loader, self.calls, _ = count_calls(trace.read_text())

    def workdir(self) -> Path:
        path = Path(tempfile.mkdtemp(dir=self.root))
        (path / "hivasok.txt").write_bytes(self.log)
        (path / "percek.txt").write_bytes(OLD_MINUTES)
        return path

    def judge(self, error: str, code: int, output: bytes, workdir: Path) -> str | None:
        minutes = (workdir / "percek.txt").read_bytes()
        if code == 0:
            if minutes != self.minutes:
                return "exit 0 with a wrong minutes file"
            if output != self.transcript:
                return "exit 0 with a wrong transcript"
            return None
        if error == "EINTR":
            return f"an interrupted call made the run fail with {code}"
        return judge_failure(code, output, minutes, self.minutes)


def judge_failure(code: int, output: bytes, minutes: bytes, complete: bytes) -> str | None:
    found = FAILURE.findall(output)
    if len(found) != 1:
        return f"exit {code} without exactly one failure line"
    if int(found[0]) != code or code not in PROGRAM_ERRORS:
        return f"exit {code} with the line of {found[0].decode()}"
    if minutes != OLD_MINUTES and not complete.startswith(minutes):
        return "a minutes file that is not a prefix of the complete one"
    return None


def count_calls(trace: str) -> tuple[dict[str, int], dict[str, int], list[str]]:
    """Calls of each kind before the program's first own call (a test of its
    standard handles) and after it, and the requests of the program's ioctl
    calls in their order."""
    loader: dict[str, int] = {}
    program: dict[str, int] = {}
    requests: list[str] = []
    started = False
    for line in trace.splitlines():
        match = re.match(r"\d+\s+(\w+)\((?:\d+, (\w+))?", line)
        if match is None:
            continue
        name = match.group(1)
        if name == "fcntl":
            started = True
            continue
        counts = program if started else loader
        counts[name] = counts.get(name, 0) + 1
        if started and name == "ioctl":
            requests.append(match.group(2) or "")
    return loader, program, requests


def sampled(count: int) -> list[int]:
    if count <= MOST_PER_KIND:
        return list(range(1, count + 1))
    step = count / MOST_PER_KIND
    return sorted({1 + int(i * step) for i in range(MOST_PER_KIND)} | {count})


def failing(kind: str, error: str, when: int) -> list[str]:
    return ["strace", "-f", "-qq", "-o", "/dev/null", "-e", f"trace={kind}",
            "-e", f"inject={kind}:error={error}:when={when}"]


def plain_runs(fixture: Fixture) -> list[Outcome]:
    def one(case):
        kind, error, n = case
        workdir = fixture.workdir()
        when = fixture.loader.get(kind, 0) + n
        run = subprocess.run([*failing(kind, error, when), PROGRAM], cwd=workdir,
                             input=DIALOGUE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             timeout=60)
        label = f"plain {kind} #{n} {error}"
        return Outcome(label, fixture.judge(error, run.returncode, run.stdout + run.stderr,
                                            workdir))

    cases = [(kind, error, n) for kind, errors in ERRORS.items()
             for n in sampled(fixture.calls.get(kind, 0)) for error in errors]
    with ThreadPoolExecutor(max_workers=WORKERS) as pool:
        return list(pool.map(one, cases))


TERMINAL_KINDS = {"read": ["EIO", "EINTR"], "write": ["EIO", "EINTR"],
                  "ioctl": ["EIO", "EINTR"], "pselect6": ["EINTR", "EIO"]}


def terminal_runs(fixture: Fixture) -> list[Outcome]:
    """The same in a real terminal, the dialogue typed at once."""
    trace = fixture.root / "terminal-trace.txt"
    counts = terminal_calls(fixture, f"strace -f -qq -o {trace} -e trace="
                            + ",".join(TERMINAL_KINDS) + ",fcntl", trace)

    def one(case):
        kind, error, n = case
        when = counts[0].get(kind, 0) + n
        label = f"terminal {kind} #{n} {error}"
        pane = Pane(80, 25, fixture.log, wrapper=" ".join(failing(kind, error, when)),
                    wait=False)
        try:
            # The prompt, unless the failure came first or hid it.
            try:
                pane.wait_for(lambda s: "Adjon meg" in s or pane.status.exists(), timeout=3)
            except AssertionError:
                pass
            pane.type(DIALOGUE.decode().replace("\r\n", "\r"), pause=0)
            code, modes = pane.wait_for_exit(timeout=20)
            # When the very call that gives the modes back fails, nothing
            # can give them back.
            restoring = kind == "ioctl" and n == last_setting

            problem = judge_terminal(fixture, pane, error, code, modes, restoring)
        except AssertionError as failure:
            problem = str(failure).splitlines()[0]
        finally:
            pane.close()
        return Outcome(label, problem)

    # strace names the request that sets the modes after a sound-card one
    # of the same number.
    settings = [i + 1 for i, request in enumerate(counts[2])
                if request in ("TCSETS", "SNDCTL_TMR_START")]
    last_setting = settings[-1] if settings else 0
    cases = [(kind, error, n) for kind, errors in TERMINAL_KINDS.items()
             for n in sampled(counts[1].get(kind, 0))[:12] for error in errors]
    with ThreadPoolExecutor(max_workers=4) as pool:
        return list(pool.map(one, cases))


def terminal_calls(fixture: Fixture, wrapper: str, trace: Path):
    pane = Pane(80, 25, fixture.log, wrapper=wrapper)
    try:
        pane.type(DIALOGUE.decode().replace("\r\n", "\r"), pause=0)
        code, _ = pane.wait_for_exit(timeout=20)
        if code != 0:
            raise SystemExit("the clean terminal run is not right")
    finally:
        pane.close()
    return count_calls(trace.read_text())


def terminal_given_back(pane, modes) -> str | None:
    if not sane(modes):
        return "the terminal's modes were not given back"
    if pane.flags() != {"autowrap": True, "cursor": True}:
        return f"the terminal was left {pane.flags()}"
    return None


def minutes_kept(fixture, pane) -> str | None:
    path = pane.workdir / "percek.txt"
    if path.exists() and not fixture.minutes.startswith(path.read_bytes()):
        return "a minutes file that is not a prefix of the complete one"
    return None


def judge_terminal(fixture, pane, error, code, modes, restoring) -> str | None:
    if not restoring and (problem := terminal_given_back(pane, modes)):
        return problem
    minutes = (pane.workdir / "percek.txt").read_bytes() if (
        pane.workdir / "percek.txt").exists() else b""
    screen = pane.text()
    if code == 0:
        if minutes != fixture.minutes:
            return "exit 0 with a wrong minutes file"
        if "A csúcsdíjas hívásokért fizetendô : " not in screen:
            return "exit 0 without the whole summary on the screen"
        return None
    if error == "EINTR":
        return f"an interrupted call made the run fail with {code}"
    if code == 255 and screen.rstrip().endswith("^C"):
        # A terminal that cannot be read any more ends the run as the break.
        return None if fixture.minutes.startswith(minutes) or not minutes else "lost lines"
    lines = re.findall(r"Runtime error (\d{3}) at [0-9A-F]{4}:[0-9A-F]{4}\.", screen)
    if len(lines) != 1 or int(lines[0]) != code or code not in PROGRAM_ERRORS:
        return f"exit {code} with the failure lines {lines}"
    if minutes and not fixture.minutes.startswith(minutes):
        return "a minutes file that is not a prefix of the complete one"
    return None


SIGNALS = ["SIGINT", "SIGTERM", "SIGHUP", "SIGTSTP+SIGCONT", "SIGWINCH"]


def signal_runs(fixture: Fixture, seed: int = 12) -> list[Outcome]:
    """Each signal at random moments of a plain run; the same seed, the same
    moments."""
    rng = random.Random(seed)
    cases = [(name, rng.uniform(0, 0.15)) for name in SIGNALS for _ in range(8)]

    def one(case):
        name, delay = case
        workdir = fixture.workdir()
        process = subprocess.Popen([PROGRAM], cwd=workdir, stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        process.stdin.write(DIALOGUE)
        process.stdin.close()
        process.stdin = None
        time.sleep(delay)
        if name == "SIGTSTP+SIGCONT":
            process.send_signal(signal.SIGTSTP)
            time.sleep(0.02)
            process.send_signal(signal.SIGCONT)
        else:
            process.send_signal(getattr(signal, name))
        output = process.communicate(timeout=30)[0]
        code = process.returncode
        minutes = (workdir / "percek.txt").read_bytes()
        label = f"signal {name} at {delay * 1000:.0f} ms"
        if code == 0:
            problem = fixture.judge("", 0, output, workdir)
        elif name == "SIGINT" and code == 255:
            problem = None if output.endswith(b"^C\r\n") else "a break without ^C"
        elif name in ("SIGTERM", "SIGHUP") and code == -getattr(signal, name):
            problem = None
        else:
            problem = f"ended with {code}"
        if problem is None and minutes != OLD_MINUTES and not fixture.minutes.startswith(minutes):
            problem = "a minutes file that is not a prefix of the complete one"
        return Outcome(label, problem)

    with ThreadPoolExecutor(max_workers=WORKERS) as pool:
        return list(pool.map(one, cases))


def terminal_signal_runs(fixture: Fixture, seed: int = 21) -> list[Outcome]:
    """Each signal at a random moment of a run in a real terminal."""
    rng = random.Random(seed)
    cases = [(name, rng.uniform(0, 0.3)) for name in SIGNALS for _ in range(2)]
    ends = {"SIGINT": 255, "SIGTERM": 128 + signal.SIGTERM, "SIGHUP": 128 + signal.SIGHUP}

    def one(case):
        name, delay = case
        label = f"terminal signal {name} at {delay * 1000:.0f} ms"
        pane = Pane(80, 25, fixture.log)
        try:
            pid = pane.pid()
            pane.type(DIALOGUE.decode().replace("\r\n", "\r"), pause=0)
            time.sleep(delay)
            if name == "SIGTSTP+SIGCONT":
                os.kill(pid, signal.SIGTSTP)
                time.sleep(0.05)
                os.kill(pid, signal.SIGCONT)
            else:
                os.kill(pid, getattr(signal, name))
            code, modes = pane.wait_for_exit(timeout=20)
            if code not in (0, ends.get(name, 0)):
                problem = f"ended with {code}"
            elif code == 0:
                problem = judge_terminal(fixture, pane, "", code, modes, False)
            else:
                problem = terminal_given_back(pane, modes) or minutes_kept(fixture, pane)
        except ProcessLookupError:
            problem = None  # the run was over before the signal
        finally:
            pane.close()
        return Outcome(label, problem)

    with ThreadPoolExecutor(max_workers=4) as pool:
        return list(pool.map(one, cases))


def main() -> int:
    if shutil.which("strace") is None:
        print("strace is needed for the fault suite")
        return 1
    started = time.monotonic()
    small = Fixture(2000)
    results = plain_runs(small)
    results += terminal_runs(small)
    results += signal_runs(Fixture(300_000))
    results += terminal_signal_runs(small)
    failed = [r for r in results if r.problem is not None]
    kinds: dict[str, int] = {}
    for result in results:
        key = " ".join(result.label.split()[:2])
        kinds[key] = kinds.get(key, 0) + 1
    print("runs:", ", ".join(f"{key} {count}" for key, count in sorted(kinds.items())))
    for result in failed:
        print(f"FAULT {result.label}: {result.problem}")
    print(f"fault suite: {len(results)} runs in {time.monotonic() - started:.0f} s")
    print(f"{len(results) - len(failed)} passed, {len(failed)} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
