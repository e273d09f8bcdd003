"""Runs the built program as a user would, in a directory of its own.

Everything that knows how the program's output is encoded lives here, so
the tests can state whole transcripts as plain text.
"""

import atexit
import os
import re
import shutil
import subprocess
import tempfile
import time
from dataclasses import dataclass
from pathlib import Path

PROGRAM = os.environ.get("TELEFONSZAMLA", "build/src/telefonszamla")
# The Windows program runs under wine: the command that runs it comes first.
WINE = os.environ.get("TELEFONSZAMLA_WINE", "")
RUNNER = WINE.split() if WINE else []
SOURCE = Path(os.environ.get("TELEFONSZAMLA_SOURCE", Path(__file__).resolve().parents[2]))

OUTPUT_ENCODING = "utf-8"
FILE_ENCODING = "cp437"

# The failure line without its line end (the error number its group), and
# as the last line of a run.
FAILURE_TEXT = r"Runtime error (\d{3}) at [0-9A-F]{4}:[0-9A-F]{4}\."
FAILURE_LINE = re.compile(FAILURE_TEXT + r"\r\n\Z")


_made_dirs: list[Path] = []


def need(*tools: str) -> None:
    """Fails the test, naming them, when tools it needs are not installed."""
    missing = [tool for tool in tools if shutil.which(tool) is None]
    if missing:
        raise AssertionError(f"this test needs {', '.join(missing)}, which is not installed")


def new_workdir() -> Path:
    """A fresh directory for one run, removed when the tests end."""
    path = Path(tempfile.mkdtemp(prefix="telefonszamla-e2e-"))
    _made_dirs.append(path)
    return path


@atexit.register
def _remove_workdirs() -> None:
    # Folders that a test made unreadable are opened up first; those that a
    # test removed itself are passed over.
    for path in _made_dirs:
        for inner in [path, *path.rglob("*")] if path.exists() else []:
            try:
                if not inner.is_symlink():
                    inner.chmod(0o777 if inner.is_dir() else 0o666)
            except OSError:
                pass
        shutil.rmtree(path, ignore_errors=True)


def open_pipe_to(path: Path, reader: subprocess.Popen, timeout: float = 30) -> int:
    """The named pipe opened for writing, blocking, once the reader has
    opened it to read; an AssertionError when the reader never does."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            handle = os.open(path, os.O_WRONLY | os.O_NONBLOCK)
            os.set_blocking(handle, True)
            return handle
        except OSError:
            if time.monotonic() > deadline or reader.poll() is not None:
                reader.kill()
                raise AssertionError(f"the program never opened {path.name}")
            time.sleep(0.01)


# The numbers of the system calls that wait to read, as /proc/PID/syscall
# shows them: read (its first argument the handle) and pselect6 (its first
# the count of handles it watches, the handle's number and one).
WAIT_CALLS = {"x86_64": ("0", "270"), "aarch64": ("63", "72")}.get(os.uname().machine)


def wait_until_reading(pid: int, handle: int, timeout: float = 30) -> None:
    """Returns once the process sleeps waiting to read the handle (having
    read everything before it); an AssertionError when it does not in time."""
    if RUNNER or WAIT_CALLS is None:
        time.sleep(0.5)  # no way to look into wine's process: a while is all one can give it
        return
    read, select = WAIT_CALLS
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            call = Path(f"/proc/{pid}/syscall").read_text().split()
            state = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0]
        except OSError:
            call, state = [], ""
        if state == "S" and call[:2] in ([read, hex(handle)], [select, hex(handle + 1)]):
            return
        time.sleep(0.01)
    raise AssertionError(f"process {pid} never waited to read handle {handle}")


@dataclass
class Run:
    code: int
    raw: bytes
    workdir: Path

    @property
    def text(self) -> str:
        return decode_output(self.raw)

    def minutes_file(self) -> bytes | None:
        path = self.workdir / "percek.txt"
        return path.read_bytes() if path.exists() else None

    @property
    def failure(self) -> tuple[int, str] | None:
        return failure_of(self.text)


def failure_of(text: str) -> tuple[int, str] | None:
    """The error number and the site of the failure line that ends text,
    None when no failure line ends it."""
    match = re.search(r"Runtime error (\d{3}) at ([0-9A-F]{4}:[0-9A-F]{4})\.\r\n\Z", text)
    return (int(match.group(1)), match.group(2)) if match else None


def decode_output(raw: bytes) -> str:
    return raw.decode(OUTPUT_ENCODING)


def run_program(answers: str | bytes, workdir: Path | None = None, log: bytes | None = None,
                timeout: float = 60, as_nobody: bool = False, wrap: list[str] = (),
                args: list[str] = (), **popen) -> Run:
    """Runs the program with the given standard input in workdir (a new
    temporary directory when none is given); log becomes hivasok.txt.
    as_nobody runs a copy of the program as an unprivileged user, for the
    cases where root would be allowed what a user is not; wrap goes in
    front of the command (strace, say)."""
    if workdir is None:
        workdir = new_workdir()
    if log is not None:
        (workdir / "hivasok.txt").write_bytes(log)
    data = answers.encode(OUTPUT_ENCODING) if isinstance(answers, str) else answers
    command = [*RUNNER, os.path.abspath(PROGRAM)]
    if as_nobody and os.geteuid() == 0:
        copy = workdir / "telefonszamla"
        shutil.copy(PROGRAM, copy)
        os.chmod(workdir, 0o777)
        command = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--", str(copy)]
    completed = subprocess.run([*wrap, *command, *args], input=data, cwd=workdir,
                               stdout=subprocess.PIPE, timeout=timeout, **popen)
    return Run(completed.returncode, completed.stdout, workdir)


def traced_run(answers: str | bytes, workdir: Path, *kinds: str) -> tuple["Run", str]:
    """A run in workdir under strace, tracing the kinds of system call: the
    run and the trace."""
    trace = workdir / "trace.txt"
    run = run_program(answers, workdir=workdir, wrap=strace_command(*kinds, trace=str(trace)))
    text = trace.read_text()
    trace.unlink()
    return run, text


def answers(*lines: str, end: str = "\r\n") -> str:
    """The typed lines, each with its line end."""
    return "".join(line + end for line in lines)


# The build under test was made with the sanitizers.
SANITIZED = os.environ.get("TELEFONSZAMLA_SANITIZED") == "1"
# A record whose third field is no number: the run stops at it with 106.
BAD_RECORD = b"10 0 x 10 1 1\r\n3912345678\r\n"


def dialogue(number: str = "0612345678") -> str:
    """The answers of a whole run: the number, a call from 10:00:00 to
    10:01:01, and Enter at the end."""
    return answers(number, "10", "0", "0", "10", "1", "1", "")


def calls_on_file(trace: str, kind: str, name: str | None) -> list[int]:
    """The positions (1-based, among the calls of the kind in an strace
    trace) of the calls on the handle that the file of the name was opened
    on, or on standard input when name is None."""
    handle = "0" if name is None else None
    positions, count = [], 0
    for line in trace.splitlines():
        call = line.split(None, 1)[1] if " " in line else ""
        if call.startswith("openat(") and name is not None and f'"{name}"' in call:
            handle = call.rsplit("=", 1)[1].strip().split()[0]
        elif (match := re.match(rf"{kind}\((\d+)[,)]", call)) is not None:
            count += 1
            if match.group(1) == handle:
                positions.append(count)
    return positions


def strace_command(*kinds: str, trace: str = "/dev/null", inject: str | None = None,
                   follow: bool = True) -> list[str]:
    """strace tracing the kinds of system call into trace, and failing
    calls as inject says (strace's own words: "read:error=EIO:when=3")."""
    command = ["strace", *(["-f"] if follow else []), "-qq", "-o", str(trace)]
    if kinds:
        command += ["-e", "trace=" + ",".join(kinds)]
    if inject is not None:
        command += ["-e", "inject=" + inject]
    return command


ASK_NUMBER = "Adjon meg egy telefonszámot!: "
NUMBER_IS = "A telefonszám "
ASK_START = "Adja meg a hívás kezdetének idejét!\r\n"
ASK_FINISH = "Adja meg a hívás végének idôpontjának idejét!\r\n"
ASK_TIME = "óra: perc: mperc: "
MINUTES = "A számlázott percek száma: "


def single_call(kind: str | None = None, minutes: int | None = None, stop_after: int = 99) -> str:
    """The output of the single-call check on piped input (no echo). When a
    read fails, stop_after is the number of pieces shown before the failure:
    5 ends after the first "óra: ", 11 after the last "mperc: "."""
    pieces = [ASK_NUMBER]
    if kind is not None:
        pieces += [NUMBER_IS, kind + "\r\n", ASK_START, "óra: ", "perc: ", "mperc: ", ASK_FINISH,
                   "óra: ", "perc: ", "mperc: "]
        if minutes is not None:
            pieces.append(f"{MINUTES}{minutes}\r\n")
    return "".join(pieces[:stop_after])


def summary(peak: int, off_peak: int, mobile: int, landline: int, charge: str) -> str:
    """The five summary lines."""
    return (f"A csúcsidôs hívások száma: {peak}\r\n"
            f"A csúcsidôn kívüli hívások száma: {off_peak}\r\n"
            f"A mobil számos hívások számlázott percei: {mobile}\r\n"
            f"A vezetékes hívások számlázott percei:{landline}\r\n"
            f"A csúcsdíjas hívásokért fizetendô : {charge}\r\n")
