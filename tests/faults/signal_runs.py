"""Signals from outside, against whole runs: every signal whose default
action ends a process and that a process may catch (as this system lists
them, not as typed in here), at seeded moments once the program is ready,
in plain mode and in a terminal, also with SIGINT ignored from the start;
and each of them while standard output or input does not block and takes
or gives nothing. Each run must end within two seconds of its signal, keep
every checked line, leave the call log as it was, give the terminal back,
and end with the status that names what ended it."""

import fcntl
import os
import random
import shlex
import signal
import struct
import subprocess
import termios
import time
from concurrent.futures import ThreadPoolExecutor

from terminal import Pane

# The signals that the program ignores for good: write errors come instead.
IGNORED_BY_THE_PROGRAM = {signal.SIGPIPE, signal.SIGXFSZ}
# Signals that end nothing, sent for what they do to a run under way.
HARMLESS = ["SIGTSTP+SIGCONT", "SIGWINCH"]
# How long after its signal a run may take to end.
END_WITHIN = 2.0
# The program ignores the break's signal as a shell's background job does.
IGNORING_THE_BREAK = ["bash", "-c", "trap '' INT; exec \"$0\""]
PROMPT = b"Adjon meg"


def terminating_signals() -> list[int]:
    """Each signal that ends a process by its default action and that a
    process may catch: every signal of the system tried on a child."""
    found = []
    for number in sorted(int(s) for s in signal.valid_signals()):
        if number in (signal.SIGKILL, signal.SIGSTOP):
            continue
        child = subprocess.Popen(
            ["python3", "-c", "import os, signal, sys, time\n"
             "n = int(sys.argv[1])\n"
             "signal.signal(n, signal.SIG_DFL)\n"
             "signal.pthread_sigmask(signal.SIG_UNBLOCK, [n])\n"
             "os.kill(os.getpid(), n)\n"
             "time.sleep(0.2)\n", str(number)], stdin=subprocess.DEVNULL)
        _, status = os.waitpid(child.pid, os.WUNTRACED)
        if os.WIFSTOPPED(status):
            child.kill()
            os.waitpid(child.pid, 0)
        elif os.WIFSIGNALED(status) and os.WTERMSIG(status) == number:
            found.append(number)
        child.returncode = 0  # reaped here
    return found


def name_of(number: int) -> str:
    try:
        return signal.Signals(number).name
    except ValueError:
        return f"signal {number}"


def catches_signals(pid: int) -> bool:
    """Whether the program has taken over SIGTERM, for the runs whose
    output cannot show that it is ready: those then wait until it sleeps in
    a wait, long after."""
    try:
        with open(f"/proc/{pid}/status") as status:
            fields = dict(line.split(":\t", 1) for line in status if ":\t" in line)
    except OSError:
        return True  # already over
    return (int(fields.get("SigCgt", "0"), 16) >> (signal.SIGTERM - 1)) & 1 == 1


def read_until_prompt(process: subprocess.Popen) -> bytes:
    """What the program wrote up to its first prompt, which it writes once it
    has taken over every signal: from then on a signal meets its handler."""
    output = b""
    while PROMPT not in output:
        chunk = os.read(process.stdout.fileno(), 65536)
        if not chunk:
            break
        output += chunk
    return output


def sleeping(pid: int) -> bool:
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] == "S"
    except OSError:
        return True


def send(pid: int, name: str) -> None:
    if name == "SIGTSTP+SIGCONT":
        os.kill(pid, signal.SIGTSTP)
        time.sleep(0.02)
        os.kill(pid, signal.SIGCONT)
    else:
        os.kill(pid, number_of(name))


def number_of(name: str) -> int:
    return getattr(signal, name) if name.startswith("SIG") else int(name.split()[1])


def expected_end(name: str, break_ignored: bool) -> int | None:
    """The status (as subprocess gives it) that the signal ends a run with;
    None for a signal that the run goes on through."""
    if name in HARMLESS:
        return None
    number = number_of(name)
    if number == signal.SIGINT:
        return None if break_ignored else 255
    if number in IGNORED_BY_THE_PROGRAM:
        return None
    return -number


def signal_names(numbers: list[int]) -> list[str]:
    return [name_of(number) for number in numbers]


class SignalRuns:
    """judge, workdir and the fixture's figures come from the fault suite's
    Fixture; judge_minutes from the suite itself."""

    def __init__(self, fixture, judge_minutes, workers: int):
        self.fixture = fixture
        self.judge_minutes = judge_minutes
        self.workers = workers
        self.names = signal_names(terminating_signals())

    def judge_end(self, name: str, break_ignored: bool, code: int, output: bytes, workdir,
                  elapsed: float) -> str | None:
        if elapsed > END_WITHIN:
            return f"ended {elapsed:.2f} s after the signal"
        if (workdir / "hivasok.txt").read_bytes() != self.fixture.log:
            return "the call log was changed"
        if code == 0:
            return self.fixture.judge("", "", 0, 0, output, workdir)
        if code != expected_end(name, break_ignored):
            return f"ended with {code}"
        if code == 255 and not output.endswith(b"^C\r\n"):
            return "a break without ^C"
        path = workdir / "percek.txt"
        return self.judge_minutes(path.read_bytes() if path.exists() else None,
                                  self.fixture.minutes)

    def plain(self, seed: int = 12, per_signal: int = 3) -> list:
        """Each signal at seeded moments of a plain run, once the program is
        ready; with the break's signal ignored, the break and a sample of the
        others."""
        rng = random.Random(seed)
        # Within the run: a signal sent after its end would test nothing.
        within = 0.9 * self.fixture.duration
        cases = [(name, False, rng.uniform(0, within))
                 for name in [*self.names, *HARMLESS] for _ in range(per_signal)]
        cases += [(name, True, rng.uniform(0, within))
                  for name in ["SIGINT"] * 6 + rng.sample(self.names, 8)]

        def one(case):
            name, break_ignored, delay = case
            workdir = self.fixture.workdir()
            command = [*(IGNORING_THE_BREAK if break_ignored else []), self.fixture.program]
            process = subprocess.Popen(command, cwd=workdir, stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            process.stdin.write(self.fixture.dialogue)
            process.stdin.close()
            process.stdin = None
            output = read_until_prompt(process)
            time.sleep(delay)
            sent = time.monotonic()
            try:
                send(process.pid, name)
            except ProcessLookupError:
                pass
            output += process.communicate(timeout=30)[0]
            elapsed = time.monotonic() - sent
            label = (f"signal {name}{' (break ignored)' if break_ignored else ''}"
                     f" at {delay * 1000:.0f} ms")
            return label, self.judge_end(name, break_ignored, process.returncode, output,
                                         workdir, elapsed)

        with ThreadPoolExecutor(max_workers=self.workers) as pool:
            return list(pool.map(one, cases))

    def early(self, seed: int = 31) -> list:
        """Signals in the first four milliseconds of a plain run, before the
        program is ready: one that comes before the program has taken the
        signals over ends the process by its default action, with nothing
        written; from then on it ends the run as a later one does, and it is
        never lost (the run is far from its end then)."""
        rng = random.Random(seed)
        realtime = [name for name in self.names if name.startswith("signal ")][:1]
        names = (["SIGTERM"] * 12 + ["SIGHUP", "SIGINT", "SIGUSR1", "SIGQUIT"] * 5
                 + realtime * 5 + ["SIGSEGV", "SIGABRT"] * 3)
        cases = [(name, rng.uniform(0, 0.004)) for name in names]

        def one(case):
            name, delay = case
            workdir = self.fixture.workdir()
            minutes = workdir / "percek.txt"
            old_minutes = minutes.read_bytes() if minutes.exists() else None
            process = subprocess.Popen([self.fixture.program], cwd=workdir,
                                       stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                       stderr=subprocess.STDOUT)
            time.sleep(delay)
            sent = time.monotonic()
            send(process.pid, name)
            process.stdin.write(self.fixture.dialogue)
            try:
                process.stdin.close()
            except BrokenPipeError:
                pass
            process.stdin = None
            output = process.communicate(timeout=30)[0]
            elapsed = time.monotonic() - sent
            label = f"signal {name} early, at {delay * 1000:.1f} ms"
            code = process.returncode
            untouched = (minutes.read_bytes() if minutes.exists() else None) == old_minutes
            if code == -number_of(name) and output == b"" and untouched:
                if (workdir / "hivasok.txt").read_bytes() != self.fixture.log:
                    return label, "the call log was changed"
                return label, None  # before the takeover: the default action
            if code == 0:
                return label, "the signal was lost: the run ended with 0"
            return label, self.judge_end(name, False, code, output, workdir, elapsed)

        with ThreadPoolExecutor(max_workers=self.workers) as pool:
            return list(pool.map(one, cases))

    def terminal(self, judge_terminal, terminal_given_back, minutes_kept, seed: int = 21) -> list:
        """Each signal at a seeded moment of a run in a real terminal, and the
        terminal itself closed during the run; with the break's signal
        ignored, its signal changes nothing and the break key still breaks."""
        rng = random.Random(seed)
        window = 1.2 * self.fixture.duration + 0.05
        cases = [(name, False, rng.uniform(0, window))
                 for name in [*self.names, *HARMLESS, "closed terminal", "closed terminal"]]
        cases += [(name, True, rng.uniform(0, window))
                  for name in ["SIGINT", "SIGINT", "break key", "break key", "SIGTERM"]]

        def one(case):
            name, break_ignored, delay = case
            label = (f"terminal signal {name}{' (break ignored)' if break_ignored else ''}"
                     f" at {delay * 1000:.0f} ms")
            command = shlex.join([*IGNORING_THE_BREAK, self.fixture.program]) \
                if break_ignored else ""
            pane = Pane(80, 25, self.fixture.log, command=command)
            try:
                pid = pane.pid()  # the pane has shown the first prompt
                typed = self.fixture.dialogue.decode().replace("\r\n", "\r")
                # The break key always comes before the last Enter: one typed
                # after the end would go to the pane's shell.
                pane.type(typed[:-1] if name == "break key" else typed, pause=0)
                time.sleep(delay)
                sent = time.time()
                if name == "closed terminal":
                    pane.close()
                    return label, ended_within(pid, END_WITHIN) or minutes_kept(pane)
                if name == "break key":
                    pane.press("C-c", pause=0)
                else:
                    send(pid, name)
                code, modes = pane.wait_for_exit(timeout=20)
                # The shell notes the end at once, in a file of its own.
                if pane.status.stat().st_mtime - sent > END_WITHIN + 0.2:
                    return label, "ended more than two seconds after the signal"
                if code == 0:
                    return label, judge_terminal(pane, code, modes)
                # The shell in the pane notes a signal's end as 128 + the signal.
                expected = 255 if name == "break key" else expected_end(name, break_ignored)
                if expected is None or code != (expected if expected > 0 else 128 - expected):
                    return label, f"ended with {code}"
                if code == 255 and not pane.text().rstrip().endswith("^C"):
                    return label, "a break without ^C"
                return label, terminal_given_back(pane, modes) or minutes_kept(pane)
            except ProcessLookupError:
                return label, None  # the run was over before the signal
            finally:
                pane.close()

        with ThreadPoolExecutor(max_workers=4) as pool:
            return list(pool.map(one, cases))

    def stalled(self, small_fixture) -> list:
        """Standard output a pipe that does not block and takes nothing,
        standard input one that gives nothing, and a terminal that does not
        block and whose output nobody reads: each ending signal and the
        break end the run within two seconds all the same."""
        ending = [name for name in self.names
                  if expected_end(name, False) is not None]
        cases = [(how, name) for how in ("output pipe", "input pipe", "terminal")
                 for name in ending]
        cases += [("terminal", "break key")]

        def one(case):
            how, name = case
            label = f"stalled {how} {name}"
            workdir = small_fixture.workdir()
            runner = {"output pipe": stalled_output_pipe, "input pipe": stalled_input_pipe,
                      "terminal": stalled_terminal}[how]
            try:
                return label, runner(small_fixture, workdir, name, self)
            except AssertionError as failure:
                return label, str(failure)

        with ThreadPoolExecutor(max_workers=self.workers * 2) as pool:
            return list(pool.map(one, cases))


def ended_within(pid: int, seconds: float) -> str | None:
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            os.kill(pid, 0)
        except ProcessLookupError:
            return None
        time.sleep(0.02)
    return f"still running {seconds} s after its terminal was closed"


def wait_blocked(pid: int, name: str) -> None:
    """Until the program has its signals and sleeps in a wait."""
    deadline = time.monotonic() + 10
    while not catches_signals(pid):
        if time.monotonic() > deadline:
            raise AssertionError("the program never took over its signals")
        time.sleep(0.002)
    since = None
    while time.monotonic() < deadline:
        if sleeping(pid):
            since = since or time.monotonic()
            if time.monotonic() - since > 0.05:
                return
        else:
            since = None
        time.sleep(0.005)
    raise AssertionError("the program never waited")


def end_of(process: subprocess.Popen, sent: float) -> tuple[int, float]:
    """The exit status and how long after the signal it came; a run still
    going after four seconds is killed."""
    try:
        process.wait(timeout=2 * END_WITHIN)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        return process.returncode, 2 * END_WITHIN
    return process.returncode, time.monotonic() - sent


def judge_stalled(name: str, code: int, elapsed: float, workdir, fixture, runs) -> str | None:
    if elapsed > END_WITHIN:
        return f"still running {elapsed:.2f} s after the signal"
    expected = 255 if name in ("SIGINT", "break key") else expected_end(name, False)
    if code != expected:
        return f"ended with {code}"
    if (workdir / "hivasok.txt").read_bytes() != fixture.log:
        return "the call log was changed"
    path = workdir / "percek.txt"
    return runs.judge_minutes(path.read_bytes() if path.exists() else None, fixture.minutes)


def signal_when_blocked(process: subprocess.Popen, name: str) -> tuple[int, float]:
    """Sends the signal once the program waits, and gives how it ended."""
    wait_blocked(process.pid, name)
    sent = time.monotonic()
    send(process.pid, name)
    return end_of(process, sent)


def stalled_output_pipe(fixture, workdir, name, runs) -> str | None:
    """Standard output a full pipe of 4 KiB that does not block."""
    read_end, write_end = os.pipe()
    try:
        fcntl.fcntl(write_end, fcntl.F_SETPIPE_SZ, 4096)
        os.set_blocking(write_end, False)
        try:
            while True:
                os.write(write_end, b"x" * 4096)
        except BlockingIOError:
            pass
        process = subprocess.Popen([fixture.program], cwd=workdir, stdin=subprocess.PIPE,
                                   stdout=write_end, stderr=subprocess.DEVNULL)
        process.stdin.write(fixture.dialogue)
        process.stdin.close()
        code, elapsed = signal_when_blocked(process, name)
    finally:
        os.close(read_end)
        os.close(write_end)
    return judge_stalled(name, code, elapsed, workdir, fixture, runs)


def stalled_input_pipe(fixture, workdir, name, runs) -> str | None:
    """Standard input an empty pipe that does not block, its writer silent."""
    read_end, write_end = os.pipe()
    try:
        os.set_blocking(read_end, False)
        process = subprocess.Popen([fixture.program], cwd=workdir, stdin=read_end,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        code, elapsed = signal_when_blocked(process, name)
    finally:
        os.close(read_end)
        os.close(write_end)
    return judge_stalled(name, code, elapsed, workdir, fixture, runs)


def stalled_terminal(fixture, workdir, name, runs) -> str | None:
    """A terminal of 300 by 200 that does not block, whose output nobody
    reads."""
    master, slave = os.openpty()
    try:
        before = termios.tcgetattr(slave)
        fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 200, 300, 0, 0))
        terminal = os.open(os.ttyname(slave), os.O_RDWR | os.O_NONBLOCK | os.O_NOCTTY)
        process = subprocess.Popen(["setsid", "--ctty", fixture.program], cwd=workdir,
                                   stdin=terminal, stdout=terminal, stderr=terminal,
                                   env=dict(os.environ, TERM="xterm"))
        os.close(terminal)
        # Each Ctrl-L draws 60,000 cells: a few fill the terminal's output,
        # and leave room in its input for the break key.
        try:
            wait_blocked(process.pid, name)  # for the first key
            os.write(master, b"\x0c" * 8)
            time.sleep(0.05)
            wait_blocked(process.pid, name)  # for room in the terminal
        except AssertionError:
            process.kill()
            process.wait()
            raise
        sent = time.monotonic()
        if name == "break key":
            os.write(master, b"\x03")
        else:
            send(process.pid, name)
        code, elapsed = end_of(process, sent)
        if termios.tcgetattr(slave) != before:
            return "the terminal's modes were not given back"
    finally:
        os.close(master)
        os.close(slave)
    return judge_stalled(name, code, elapsed, workdir, fixture, runs)
