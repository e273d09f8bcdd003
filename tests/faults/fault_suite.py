"""Every system call of a whole run failing in turn, and signals at random
moments: whatever goes wrong, the run never ends with 0 unless all is
right, loses no line that passed its checks, and gives the terminal back.

Each system call of the kinds below fails, one per run, as its N-th call
after the program has started (the dynamic loader's calls come first and
are not the program's), with the errors that call can really give; strace
does the failing. Every run is checked against one invariant:
  - exit 0 only with the complete minutes file and the complete transcript,
    and never after a write that the system refused (a write to the minutes
    file failing with anything but EINTR, or one to standard output failing
    with anything but EINTR and EAGAIN): a refused write is not made again;
  - an interrupted call (EINTR) never makes a run fail;
  - otherwise the failure line, with an error number of the program's, and
    a minutes file that is an exact prefix of the complete one (or the old
    file untouched, when the run failed before opening it), made of whole
    lines unless it was a write to it that failed;
  - the call log never changes, also when the minutes file is a link to it;
  - after terminal-mode runs, the terminal's modes, autowrap and cursor as
    before.
Signals from outside (signal_runs.py): every signal whose default action
ends a process, as the system lists them, sent once the program is ready
at seeded moments, in plain mode, in a terminal and with SIGINT ignored
from the start, and while standard output or input does not block and
takes or gives nothing: each run ends within two seconds, by that signal
(255 and "^C" for the break), keeps every checked line and gives the
terminal back. Every folder a run made is removed.
Usage: fault_suite.py PROGRAM (also run by ctest)."""

import os
import re
import resource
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
sys.path.insert(0, str(Path(__file__).resolve().parent))

from calls import log_bytes, minutes_bytes, random_calls  # noqa: E402
from harness import BAD_RECORD, FAILURE_TEXT, dialogue, new_workdir, strace_command  # noqa: E402
from signal_runs import SignalRuns  # noqa: E402
from terminal import Pane, sane  # noqa: E402
DIALOGUE = dialogue("3912345678").encode()
OLD_MINUTES = b"an old minutes file, longer than the new one\r\n" * 2000
ERRORS = {
    "read": ["EIO", "EINTR", "EAGAIN"],
    "write": ["EIO", "ENOSPC", "EDQUOT", "EFBIG", "EINTR", "EAGAIN"],
    "openat": ["EMFILE", "EACCES", "EINTR", "EIO"],
    "close": ["EIO", "EINTR"],
    "newfstatat": ["EIO"],
    "ioctl": ["EIO", "EINTR"],
    "pselect6": ["EINTR", "EIO"],
    "ftruncate": ["EIO", "EINTR"],
    "rt_sigprocmask": ["EINVAL"],
    "rt_sigaction": ["EINVAL"],
}
PROGRAM_ERRORS = {2, 3, 4, 5, 101, 106, 150, 152, 162}
# A record whose third field is no integer, after all the others.
FAILURE = re.compile(FAILURE_TEXT.encode() + rb"\r\n")
MOST_PER_KIND = 60
WORKERS = 2


@dataclass
class Outcome:
    label: str
    problem: str | None


class Fixture:
    """A call log, the complete minutes file and transcript it gives, and
    the count of each kind of system call in a clean run."""

    def __init__(self, records: int, bad_record: bool = False, linked: bool = False):
        """bad_record adds a record that fails its third field; linked makes
        percek.txt a hard link to the log, which must never be emptied."""
        # Removed when the suite ends, also when it fails or is stopped.
        self.root = new_workdir()
        self.program = PROGRAM
        self.dialogue = DIALOGUE
        self.bad_record = bad_record
        self.linked = linked
        calls = random_calls(records, seed=records)
        self.log = log_bytes(calls) + (BAD_RECORD if bad_record else b"")
        self.minutes = minutes_bytes(calls)
        workdir = self.workdir()
        trace = self.root / "trace.txt"
        clean = subprocess.run([*strace_command(*ERRORS, "fcntl", trace=str(trace)), PROGRAM],
                               cwd=workdir, input=DIALOGUE, stdout=subprocess.PIPE, timeout=60)
        expected_code = 5 if linked else 106 if bad_record else 0
        if clean.returncode != expected_code or (
                not linked and (workdir / "percek.txt").read_bytes() != self.minutes):
            raise SystemExit("the clean run is not right: no faults can be judged")
        self.transcript = clean.stdout
        self.loader, self.calls, _ = count_calls(trace.read_text())
        self.done(workdir)
        # How long a run takes untraced, so that signals fall inside it.
        workdir = self.workdir()
        started = time.monotonic()
        subprocess.run([PROGRAM], cwd=workdir, input=DIALOGUE, stdout=subprocess.DEVNULL,
                       timeout=60)
        self.duration = time.monotonic() - started
        self.done(workdir)
        self.write_handles, self.minutes_handle = write_handles(trace.read_text())

    @staticmethod
    def done(workdir: Path) -> None:
        """A run's folder, judged: it goes at once, for the disk's sake."""
        shutil.rmtree(workdir, ignore_errors=True)

    def workdir(self) -> Path:
        path = Path(tempfile.mkdtemp(dir=self.root))
        (path / "hivasok.txt").write_bytes(self.log)
        if self.linked:
            os.link(path / "hivasok.txt", path / "percek.txt")
        else:
            (path / "percek.txt").write_bytes(OLD_MINUTES)
        return path

    def refused(self, kind: str, error: str, n: int) -> bool:
        """Whether the n-th call of the kind failing so is a write that the
        system refused, which no run may pass over."""
        if kind != "write" or error == "EINTR" or n > len(self.write_handles):
            return False
        handle = self.write_handles[n - 1]
        return handle == self.minutes_handle or (handle == "1" and error != "EAGAIN")

    def judge(self, kind: str, error: str, n: int, code: int, output: bytes,
              workdir: Path, times: int = 1) -> str | None:
        if (workdir / "hivasok.txt").read_bytes() != self.log:
            return "the call log was changed"
        if self.linked:
            # Refused at the minutes file's open, whatever the query that
            # failed: 5 (the log itself, or access denied) or the I/O error.
            if code not in (5, 162):
                return f"ended with {code}, with the minutes file a link to the log"
            if not output.endswith(f"Runtime error {code:03} at 0002:0027.\r\n".encode()):
                return "no failure line at the minutes file's open"
            return None
        minutes = (workdir / "percek.txt").read_bytes()
        if code == 0 and not self.bad_record:
            if self.refused(kind, error, n):
                return "exit 0 after a refused write"
            if minutes != self.minutes:
                return "exit 0 with a wrong minutes file"
            if output != self.transcript:
                return "exit 0 with a wrong transcript"
            return None
        if error == "EINTR" and code != (106 if self.bad_record else 0):
            return f"an interrupted call made the run fail with {code}"
        whole_lines = not (kind == "write" and self.write_handles[n - 1:n] == [
            self.minutes_handle])
        # Of two writes refused in a row, the second can be the failure
        # line's own, to standard error once standard output failed.
        return judge_failure(code, output, minutes, self.minutes, whole_lines,
                             line_may_be_lost=times > 1)


def judge_failure(code: int, output: bytes, minutes: bytes, complete: bytes,
                  whole_lines: bool = True, line_may_be_lost: bool = False) -> str | None:
    found = FAILURE.findall(output)
    if not found and line_may_be_lost and code in PROGRAM_ERRORS:
        return judge_minutes(minutes, complete, whole_lines)
    if len(found) != 1:
        return f"exit {code} without exactly one failure line"
    if int(found[0]) != code or code not in PROGRAM_ERRORS:
        return f"exit {code} with the line of {found[0].decode()}"
    return judge_minutes(minutes, complete, whole_lines)


def judge_minutes(minutes: bytes | None, complete: bytes, whole_lines: bool = True) -> str | None:
    if minutes is None or minutes == OLD_MINUTES:
        return None
    if not complete.startswith(minutes):
        return "a minutes file that is not a prefix of the complete one"
    if whole_lines and minutes and not minutes.endswith(b"\r\n"):
        return f"a minutes file cut inside a line, at byte {len(minutes)}"
    return None


def write_handles(trace: str) -> tuple[list[str], str | None]:
    """The handle of each of the program's writes, in their order, and the
    handle that percek.txt was opened on."""
    handles: list[str] = []
    minutes = None
    started = False
    for line in trace.splitlines():
        call = line.split(None, 1)[1] if " " in line else ""
        if call.startswith("fcntl("):
            started = True
        elif started and call.startswith("openat(") and '"percek.txt"' in call:
            minutes = call.rsplit("=", 1)[1].strip().split()[0]
        elif started and call.startswith("write("):
            handles.append(call[len("write("):].split(",", 1)[0])
    return handles, minutes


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


def sampled(count: int, most: int = MOST_PER_KIND) -> list[int]:
    if count <= most:
        return list(range(1, count + 1))
    step = count / most
    return sorted({1 + int(i * step) for i in range(most)} | {count})


def failing(kind: str, error: str, when: int, times: int = 1) -> list[str]:
    calls = f"{when}..{when + times - 1}" if times > 1 else f"{when}"
    return strace_command(kind, inject=f"{kind}:error={error}:when={calls}")


def plain_runs(fixture: Fixture, name: str = "plain", errors=None, times: int = 1,
               most: int = MOST_PER_KIND) -> list[Outcome]:
    """Each call of the kinds failing in turn (times calls in a row), with
    each of its errors."""
    def one(case):
        kind, error, n = case
        workdir = fixture.workdir()
        when = fixture.loader.get(kind, 0) + n
        run = subprocess.run([*failing(kind, error, when, times), PROGRAM], cwd=workdir,
                             input=DIALOGUE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             timeout=60)
        label = f"{name} {kind} #{n} {error}"
        problem = fixture.judge(kind, error, n, run.returncode, run.stdout + run.stderr, workdir,
                                times)
        fixture.done(workdir)
        return Outcome(label, problem)

    cases = [(kind, error, n) for kind, kind_errors in (errors or ERRORS).items()
             for n in sampled(fixture.calls.get(kind, 0), most) for error in kind_errors]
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
            if kind == "write" and n == last_write:
                problem = judge_restoring_write(pane, error, code, modes)
            else:
                problem = judge_terminal(fixture, pane, error, code, modes, restoring)
        except AssertionError as failure:
            problem = str(failure).splitlines()[0]
        finally:
            pane.close()
            fixture.done(pane.workdir)
        return Outcome(label, problem)

    # strace names the request that sets the modes after a sound-card one
    # of the same number.
    settings = [i + 1 for i, request in enumerate(counts[2])
                if request in ("TCSETS", "SNDCTL_TMR_START")]
    last_setting = settings[-1] if settings else 0
    cases = [(kind, error, n) for kind, errors in TERMINAL_KINDS.items()
             for n in sampled(counts[1].get(kind, 0))[:12] for error in errors]
    # The last write of all gives the terminal its autowrap and cursor back.
    last_write = counts[1].get("write", 0)
    cases += [("write", error, last_write) for error in RESTORING_WRITE_ERRORS]
    with ThreadPoolExecutor(max_workers=4) as pool:
        return list(pool.map(one, cases))


# Each refusal of the restoring write, and the number it must end with.
RESTORING_WRITE_ERRORS = {"EIO": 162, "ENOSPC": 101, "EBADF": 162}


def judge_restoring_write(pane, error, code, modes) -> str | None:
    """The terminal's autowrap and cursor could not be given back: output
    lost like any other, so no exit 0; its failure line goes to standard
    error, the same terminal here."""
    if not sane(modes):
        return "the terminal's modes were not given back"
    expected = RESTORING_WRITE_ERRORS[error]
    if code != expected:
        return f"exit {code} after the restoring write was refused with {error}"
    if f"Runtime error {expected} at 0001:0162." not in pane.text():
        return "no failure line for the refused restoring write"
    return None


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
    if (pane.workdir / "hivasok.txt").read_bytes() != fixture.log:
        return "the call log was changed"
    path = pane.workdir / "percek.txt"
    return judge_minutes(path.read_bytes() if path.exists() else None, fixture.minutes)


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
    lines = re.findall(FAILURE_TEXT, screen)
    if len(lines) != 1 or int(lines[0]) != code or code not in PROGRAM_ERRORS:
        return f"exit {code} with the failure lines {lines}"
    if minutes and not fixture.minutes.startswith(minutes):
        return "a minutes file that is not a prefix of the complete one"
    return None


def outcomes(pairs) -> list[Outcome]:
    return [Outcome(label, problem) for label, problem in pairs]


def main() -> int:
    if shutil.which("strace") is None:
        print("strace is needed for the fault suite")
        return 1
    # Signals of a crash, sent from outside, leave no core file; a stop from
    # outside still removes the suite's folders.
    resource.setrlimit(resource.RLIMIT_CORE, (0, resource.getrlimit(resource.RLIMIT_CORE)[1]))
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    started = time.monotonic()
    small = Fixture(2000)
    results = plain_runs(small)
    # Two writes in a row refused; a write refused after a bad record; the
    # status queries failing while percek.txt is a link to the log.
    results += plain_runs(small, "double", {"write": ["ENOSPC", "EIO"]}, times=2, most=20)
    results += plain_runs(Fixture(2000, bad_record=True), "bad-record",
                          {"write": ["ENOSPC", "EIO", "EAGAIN"]}, most=20)
    results += plain_runs(Fixture(50, linked=True), "linked", {"newfstatat": ["EIO", "EACCES"]})
    results += terminal_runs(small)
    large = Fixture(200_000)
    signals = SignalRuns(large, judge_minutes, WORKERS)
    results += outcomes(signals.plain())
    results += outcomes(signals.early())
    results += outcomes(signals.terminal(
        lambda pane, code, modes: judge_terminal(large, pane, "", code, modes, False),
        terminal_given_back, lambda pane: minutes_kept(large, pane)))
    results += outcomes(signals.stalled(Fixture(20)))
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
