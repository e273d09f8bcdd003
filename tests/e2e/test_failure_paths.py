"""The paths that go badly: nothing lost, nothing stuck, a failure never
reported as success, the terminal always given back."""

import ctypes
import os
import resource
import signal
import subprocess
import time
import unittest
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

from calls import log_bytes, minutes_bytes, random_calls
from harness import (FAILURE_LINE, PROGRAM, SANITIZED, calls_on_file, decode_output, dialogue,
                     need, new_workdir, open_pipe_to, run_program, single_call, strace_command, summary,
                     traced_run, wait_until_reading)
from terminal import Pane, PseudoTerminal, sane

DIALOGUE = dialogue()
# The call-log generator of the build the program comes from.
MAKE_CALL_LOG = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(PROGRAM))), "tools",
                             "make_call_log")


def start(workdir, stdout=subprocess.PIPE, **popen) -> subprocess.Popen:
    process = subprocess.Popen([os.path.abspath(PROGRAM)], cwd=workdir, stdin=subprocess.PIPE,
                               stdout=stdout, **popen)
    process.stdin.write(DIALOGUE.encode())
    process.stdin.close()
    process.stdin = None
    return process


class SameFile(unittest.TestCase):
    """The minutes file must never destroy the log it is made from."""

    def test_links_between_log_and_minutes_file(self):
        log = log_bytes(random_calls(50))

        def minutes_links_to_log(workdir):
            os.symlink("hivasok.txt", workdir / "percek.txt")

        def log_links_to_minutes(workdir):
            (workdir / "real.txt").write_bytes(log)
            (workdir / "hivasok.txt").unlink()
            os.symlink("percek.txt", workdir / "hivasok.txt")
            os.symlink("real.txt", workdir / "percek.txt")

        def hard_link(workdir):
            os.link(workdir / "hivasok.txt", workdir / "percek.txt")

        for make_link in (minutes_links_to_log, log_links_to_minutes, hard_link):
            with self.subTest(make_link.__name__):
                workdir = new_workdir()
                (workdir / "hivasok.txt").write_bytes(log)
                make_link(workdir)
                run = run_program(DIALOGUE, workdir=workdir)
                self.assertEqual(run.code, 5, run.text)
                self.assertTrue(run.text.endswith("Runtime error 005 at 0002:0027.\r\n"))
                self.assertEqual((workdir / "hivasok.txt").read_bytes(), log)


class Limits(unittest.TestCase):
    @unittest.skipIf(SANITIZED, "the sanitizers reserve more address space than any limit")
    def test_memory_does_not_grow_with_the_log(self):
        # A log of 600,000 calls in 8 MB of address space: nothing is kept
        # of a call once its line is written and its figures counted.
        workdir, unlimited = new_workdir(), new_workdir()
        with open(workdir / "hivasok.txt", "wb") as log:
            subprocess.run([MAKE_CALL_LOG, "600000"], stdout=log, check=True)
        os.symlink(workdir / "hivasok.txt", unlimited / "hivasok.txt")
        complete = run_program(DIALOGUE, workdir=unlimited)
        self.assertEqual(complete.code, 0)
        limit = 8 * 1024 * 1024
        run = run_program(DIALOGUE, workdir=workdir, preexec_fn=lambda: resource.setrlimit(
            resource.RLIMIT_AS, (limit, limit)))
        self.assertEqual(run.code, 0, run.text[-200:])
        self.assertEqual(run.raw, complete.raw)
        self.assertEqual(run.minutes_file(), complete.minutes_file())

    def test_file_size_limit_is_a_full_disk(self):
        calls = random_calls(2000)
        expected = minutes_bytes(calls)
        run = run_program(DIALOGUE, log=log_bytes(calls), preexec_fn=lambda: resource.setrlimit(
            resource.RLIMIT_FSIZE, (1024, 1024)))
        self.assertEqual(run.code, 101, run.text[-200:])
        self.assertIsNotNone(FAILURE_LINE.search(run.text))
        self.assertEqual(run.minutes_file(), expected[:1024])


    def test_output_past_the_file_size_limit_fails_and_never_ends_the_process(self):
        # Standard output and error appended to a file already past the
        # limit: every write of the run fails, and so do the stop's, the
        # failure line's last of all, with an error (101), not by SIGXFSZ.
        workdir = new_workdir()
        (workdir / "hivasok.txt").write_bytes(log_bytes(random_calls(10)))
        out = workdir / "out.txt"
        out.write_bytes(b"x" * 4096)
        with open(out, "ab") as appended:
            completed = subprocess.run(
                [os.path.abspath(PROGRAM)], cwd=workdir, input=DIALOGUE.encode(),
                stdout=appended, stderr=appended, timeout=30,
                preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (1024, 1024)))
        self.assertEqual(completed.returncode, 101)
        self.assertEqual(out.read_bytes(), b"x" * 4096)


# The sites of a record's statements: its six fields, then its number.
RECORD_SITES = ["004A", "005C", "006E", "0080", "0092", "00A4", "00B9"]


def site_of_the_first_byte_read(log: bytes, offset: int) -> str:
    """The site of the statement that is the first to need the log's byte at
    offset, when every record before it was read whole: the test for the
    end before a record, when the byte begins one; else the field whose
    digits hold the byte or end right before it (each field reads the byte
    after its digits, the sixth its line end too); else the number."""
    start = 0
    while True:
        first_end = log.index(b"\r\n", start) + 2
        record_end = log.index(b"\r\n", first_end) + 2
        if offset < record_end:
            break
        start = record_end
    if offset == start:
        return "0038"
    if offset >= first_end:
        return RECORD_SITES[6]
    return RECORD_SITES[log[start:offset].count(b" ")]


@unittest.skipIf(SANITIZED, "the sanitizers' own reads vary from run to run")
class StopsRunToTheirEnd(unittest.TestCase):
    def setUp(self):
        need("strace")

    def test_a_break_during_the_failure_stop_loses_no_line(self):
        # The log's read fails and the break comes with the failure, so the
        # break is pending when the failure stop begins.
        calls = random_calls(200_000, seed=7)
        workdir = new_workdir()
        (workdir / "hivasok.txt").write_bytes(log_bytes(calls))
        clean, trace = traced_run(DIALOGUE, workdir, "read", "openat")
        self.assertEqual(clean.code, 0)
        log_reads = calls_on_file(trace, "read", "hivasok.txt")
        failing = len(log_reads) // 2
        run = run_program(DIALOGUE, workdir=workdir, wrap=strace_command(
            "read", inject=f"read:error=EIO:signal=SIGINT:when={log_reads[failing]}"))
        self.assertEqual(run.code, 162, run.text[-300:])
        # Every record that was read whole before the failed read has its line.
        read_bytes = failing * 64 * 1024
        site = site_of_the_first_byte_read(log_bytes(calls), read_bytes)
        self.assertTrue(run.text.endswith(f"Runtime error 162 at 0002:{site}.\r\n"),
                        (site, run.text[-300:]))
        whole = log_bytes(calls)[:read_bytes].count(b"\r\n") // 2
        minutes = run.minutes_file()
        self.assertEqual(minutes, minutes_bytes(calls)[:len(minutes)])
        self.assertIn(minutes.count(b"\r\n"), (whole - 1, whole))


@unittest.skipIf(SANITIZED, "the sanitizers make and close files of their own")
class ACloseThatFailsInASignalsStop(unittest.TestCase):
    def setUp(self):
        need("strace")

    def test_the_close_of_the_minutes_file_replaces_the_signal(self):
        # The log comes through a pipe: the run waits in the middle of it
        # when SIGTERM comes, and every close fails with EIO. The stop's
        # close of the minutes file is a failure of its own, which replaces
        # the signal; what was handed on is in the file.
        calls = random_calls(1000, seed=11)
        workdir = new_workdir()
        os.mkfifo(workdir / "hivasok.txt")
        traced = subprocess.Popen(
            [*strace_command("close", inject="close:error=EIO", follow=False),
             os.path.abspath(PROGRAM)], cwd=workdir, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        traced.stdin.write(DIALOGUE.encode())
        traced.stdin.close()
        traced.stdin = None
        log = open_pipe_to(workdir / "hivasok.txt", traced)
        try:
            os.write(log, log_bytes(calls))
            program = int(subprocess.run(["pgrep", "-P", str(traced.pid)], stdout=subprocess.PIPE,
                                         check=True).stdout.split()[0])
            wait_until_reading(program, 3)  # every record read, the next one awaited
            os.kill(program, signal.SIGTERM)
            output = traced.communicate(timeout=30)[0]
        finally:
            os.close(log)
        self.assertEqual(traced.returncode, 162, output[-200:])
        self.assertTrue(output.endswith(b"Runtime error 162 at 0002:0119.\r\n"), output[-200:])
        self.assertEqual((workdir / "percek.txt").read_bytes(), minutes_bytes(calls))


# tgkill's number, where this system's table is known: a signal sent to a
# thread of another process.
TGKILL = {"x86_64": 234, "aarch64": 131, "riscv64": 131, "i686": 270, "s390x": 241}.get(
    os.uname().machine)
LIBC = ctypes.CDLL(None, use_errno=True)


def senders() -> dict:
    """The calls by which another process sends a signal, each its own
    si_code: kill (SI_USER), sigqueue (SI_QUEUE) and tgkill (SI_TKILL)."""
    found = {"kill": os.kill,
             "sigqueue": lambda pid, number: LIBC.sigqueue(pid, number, ctypes.c_void_p(0))}
    if TGKILL is not None:
        found["tgkill"] = lambda pid, number: LIBC.syscall(TGKILL, pid, pid, number)
    return found


class SignalsFromOtherProcesses(unittest.TestCase):
    def signal_mid_log(self, send):
        """A run whose log comes through a pipe, signalled once it has read
        every record written so far: its end, and its percek.txt against the
        lines of those records."""
        calls = random_calls(1000, seed=5)
        workdir = new_workdir()
        os.mkfifo(workdir / "hivasok.txt")
        program = start(workdir)
        log = open_pipe_to(workdir / "hivasok.txt", program)
        try:
            os.write(log, log_bytes(calls))
            wait_until_reading(program.pid, 3)
            send(program.pid)
        finally:
            os.close(log)  # the end of the log, for a run that goes on
        output = program.communicate(timeout=30)[0]
        return program.returncode, output, (workdir / "percek.txt").read_bytes(), calls

    def test_a_crash_signal_sent_by_any_call_ends_the_run_through_its_stop(self):
        # Sent, not raised by the processor: every checked line is kept
        # (a crash would leave the block of percek.txt unwritten).
        for number in (signal.SIGSEGV, signal.SIGBUS, signal.SIGABRT):
            for how, send in senders().items():
                with self.subTest(signal=number.name, sent_by=how):
                    code, output, minutes, calls = self.signal_mid_log(
                        lambda pid: send(pid, number))
                    self.assertEqual(code, -number, output[-200:])
                    self.assertEqual(minutes, minutes_bytes(calls))

    def test_the_signals_whose_default_harms_nothing_change_nothing(self):
        # Those the program leaves to their default, which ends nothing: a
        # stop by one of job control's signals is continued by SIGCONT.
        harmless = [signal.SIGCHLD, signal.SIGURG, signal.SIGWINCH, signal.SIGCONT]
        stopping = [signal.SIGTTIN, signal.SIGTTOU, signal.SIGTSTP, signal.SIGSTOP]

        def send(pid):
            for number in harmless:
                os.kill(pid, number)
            for number in stopping:
                os.kill(pid, number)
                os.kill(pid, signal.SIGCONT)

        code, output, minutes, calls = self.signal_mid_log(send)
        self.assertEqual(code, 0, output[-200:])
        self.assertEqual(minutes, minutes_bytes(calls))

    def test_the_signals_the_c_library_keeps_change_nothing(self):
        # 32 and 33 (and 34 with musl) can be sent, though no process may
        # give them an action: the run holds them blocked and goes on.
        kept = range(32, signal.SIGRTMIN)
        self.assertTrue(kept, "this C library keeps no signal numbers below SIGRTMIN")
        code, output, minutes, calls = self.signal_mid_log(
            lambda pid: [os.kill(pid, number) for number in kept])
        self.assertEqual(code, 0, output[-200:])
        self.assertEqual(minutes, minutes_bytes(calls))


class TwoRunsInOneFolder(unittest.TestCase):
    @staticmethod
    def end(process: subprocess.Popen) -> None:
        if process.poll() is None:
            process.kill()
        process.wait()
        process.stdout.close()

    def test_a_second_run_leaves_the_minutes_file_to_the_run_writing_it(self):
        # The first run reads its log through a pipe and writes percek.txt
        # as it goes; a second run in the same folder meanwhile is refused
        # the file (5, at its open), and empties and writes nothing of it.
        # Once the first has closed it, the next run takes it as usual.
        calls = random_calls(1000, seed=8)
        workdir = new_workdir()
        os.mkfifo(workdir / "hivasok.txt")
        first = start(workdir)
        self.addCleanup(self.end, first)
        log = open_pipe_to(workdir / "hivasok.txt", first)
        try:
            os.write(log, log_bytes(calls[:500]))
            wait_until_reading(first.pid, 3)
            second = start(workdir)
            self.addCleanup(self.end, second)
            output = second.communicate(timeout=10)[0]
            self.assertEqual(second.returncode, 5, output[-200:])
            self.assertTrue(output.endswith(b"Runtime error 005 at 0002:0027.\r\n"), output[-200:])
            os.write(log, log_bytes(calls[500:]))
        finally:
            os.close(log)
        self.assertEqual(first.wait(timeout=30), 0)
        self.assertEqual((workdir / "percek.txt").read_bytes(), minutes_bytes(calls))
        (workdir / "hivasok.txt").unlink()
        third = run_program(DIALOGUE, workdir=workdir, log=log_bytes(calls[:3]))
        self.assertEqual(third.code, 0, third.text[-200:])
        self.assertEqual(third.minutes_file(), minutes_bytes(calls[:3]))


class AWaitThatFails(unittest.TestCase):
    def setUp(self):
        need("strace")

    def test_a_wait_that_fails_leaves_it_to_the_read_or_write_that_follows(self):
        # Every wait fails with EIO: the read or write that follows each one
        # tells what there is, and the run goes on to its end. With a write
        # that meets a full output once, the wait to write fails too.
        for injected in (["-e", "inject=pselect6:error=EIO:when=1+"],
                         ["-e", "inject=pselect6:error=EIO:when=1+",
                          "-e", "inject=write:error=EAGAIN:when=3"]):
            with self.subTest(injected=injected):
                workdir = new_workdir()
                (workdir / "hivasok.txt").write_bytes(b"")
                run = run_program(DIALOGUE, workdir=workdir, timeout=30,
                                  wrap=[*strace_command("pselect6", "write"), *injected])
                self.assertEqual(run.code, 0, run.text[-300:])
                self.assertEqual(run.text,
                                 single_call("vezetékes", 2) + summary(0, 0, 0, 0, "0.00"))


class BreakEndsEveryWait(unittest.TestCase):
    """Ctrl-C ends a run that waits for a file or reads without end."""

    def check_break(self, prepare):
        workdir = new_workdir()
        prepare(workdir)
        process = start(workdir)
        shown = b""
        deadline = time.monotonic() + 10
        while b"percek sz" not in shown and time.monotonic() < deadline:
            shown += os.read(process.stdout.fileno(), 4096)
        time.sleep(0.3)
        process.send_signal(signal.SIGINT)
        try:
            rest = process.communicate(timeout=1)[0]
        except subprocess.TimeoutExpired:
            process.kill()
            process.communicate()
            raise
        self.assertEqual(process.returncode, 255)
        self.assertTrue(decode_output(shown + rest).endswith("A számlázott percek száma: 2\r\n^C\r\n"),
                        shown + rest)

    def test_log_a_fifo_nobody_writes(self):
        self.check_break(lambda workdir: os.mkfifo(workdir / "hivasok.txt"))

    def test_minutes_file_a_fifo_nobody_reads(self):
        def prepare(workdir):
            (workdir / "hivasok.txt").write_bytes(log_bytes(random_calls(10)))
            os.mkfifo(workdir / "percek.txt")
        self.check_break(prepare)

    def test_log_without_end(self):
        self.check_break(lambda workdir: os.symlink("/dev/zero", workdir / "hivasok.txt"))

    def test_break_that_comes_with_the_end_of_the_input(self):
        # The break is acted on before the end of the input is: the prompt
        # that was waiting shows the break, and nothing runs after it.
        for attempt in range(20):
            process = subprocess.Popen([os.path.abspath(PROGRAM)], cwd=new_workdir(),
                                       stdin=subprocess.PIPE, stdout=subprocess.PIPE)
            process.stdin.write(b"3912345678\n")
            process.stdin.flush()
            shown = b""
            while "óra: ".encode() not in shown:
                shown += os.read(process.stdout.fileno(), 4096)
            process.send_signal(signal.SIGINT)
            rest = process.communicate(timeout=10)[0]
            with self.subTest(attempt=attempt):
                self.assertEqual(process.returncode, 255)
                self.assertEqual(decode_output(shown + rest),
                                 single_call("mobil", None, stop_after=5) + "^C\r\n")


class LostOutput(unittest.TestCase):
    def test_standard_output_that_takes_nothing(self):
        calls = random_calls(30)
        workdir = new_workdir()
        (workdir / "hivasok.txt").write_bytes(log_bytes(calls))
        with open("/dev/full", "wb") as full:
            completed = subprocess.run([os.path.abspath(PROGRAM)], cwd=workdir,
                                       input=DIALOGUE.encode(), stdout=full,
                                       stderr=subprocess.PIPE, timeout=30)
        self.assertEqual(completed.returncode, 101)
        self.assertEqual(completed.stderr, b"Runtime error 101 at 0001:0162.\r\n")
        self.assertEqual((workdir / "percek.txt").read_bytes(), minutes_bytes(calls))

    def test_a_failure_line_that_standard_output_cannot_take_goes_to_standard_error(self):
        # A bad third field in the fourth record; standard output a full
        # disk, a file at its size limit, or a pipe nobody reads. The first
        # two lose the dialogue before the record is read: that failure came
        # first and is the one reported. A reader gone loses nothing anyone
        # sees: the run ends with the record's failure.
        calls = random_calls(3)
        log = log_bytes(calls) + b"10 0 x 10 1 1\r\n3912345678\r\n"
        lost = {"full_disk": (101, b"Runtime error 101 at 0001:0162.\r\n"),
                "size_limit": (101, b"Runtime error 101 at 0001:0162.\r\n"),
                "reader_gone": (106, b"Runtime error 106 at 0002:006E.\r\n")}

        def full_disk(popen):
            with open("/dev/full", "wb") as full:
                return subprocess.run(popen.pop("command"), stdout=full, **popen)

        def size_limit(popen):
            with open(new_workdir() / "out.txt", "wb") as out:
                return subprocess.run(popen.pop("command"), stdout=out, preexec_fn=lambda:
                                      resource.setrlimit(resource.RLIMIT_FSIZE, (200, 200)),
                                      **popen)

        def reader_gone(popen):
            read_end, write_end = os.pipe()
            os.close(read_end)
            try:
                return subprocess.run(popen.pop("command"), stdout=write_end, **popen)
            finally:
                os.close(write_end)

        for output in (full_disk, size_limit, reader_gone):
            with self.subTest(output.__name__):
                workdir = new_workdir()
                (workdir / "hivasok.txt").write_bytes(log)
                completed = output({"command": [os.path.abspath(PROGRAM)], "cwd": workdir,
                                    "input": DIALOGUE.encode(), "stderr": subprocess.PIPE,
                                    "timeout": 30})
                code, expected_line = lost[output.__name__]
                self.assertEqual(completed.returncode, code)
                self.assertEqual(completed.stderr, expected_line)
                self.assertEqual((workdir / "percek.txt").read_bytes(), minutes_bytes(calls))


class TerminalThatStopsReading(unittest.TestCase):
    """A terminal whose output nobody reads cannot hold the stop."""

    def run_until_output_blocks(self):
        return self.run_until_output_blocks_on()[0]

    def run_until_output_blocks_on(self):
        """The program's pid and its terminal, once its output blocks."""
        import fcntl
        import struct
        import termios
        terminal = PseudoTerminal(log_bytes(random_calls(20)), {"TERM": "xterm"})
        self.addCleanup(terminal.close)
        pid, master = terminal.pid, terminal.master
        fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 200, 300, 0, 0))
        os.set_blocking(master, False)
        # Ctrl-L draws the whole screen anew: once the terminal's buffer is
        # full the program blocks writing, and then stops taking keys.
        deadline = time.monotonic() + 10
        stalled_since = None
        while time.monotonic() < deadline:
            try:
                os.write(master, b"\x0c" * 64)
                stalled_since = None
            except BlockingIOError:
                stalled_since = stalled_since or time.monotonic()
                if time.monotonic() - stalled_since > 0.5:
                    return pid, master
                time.sleep(0.01)
        self.fail("the program never blocked on its output")

    def test_the_break_is_shown_once_the_terminal_takes_output_again(self):
        # The terminal takes nothing when Ctrl-C comes, and again 0.3 s
        # later, well within the stop's bound on its writes: the stop's "^C"
        # reaches it, also when a second Ctrl-C comes during the stop.
        for breaks in (1, 2):
            with self.subTest(breaks=breaks):
                pid, master = self.run_until_output_blocks_on()
                os.kill(pid, signal.SIGINT)
                time.sleep(0.1)
                if breaks == 2:
                    os.kill(pid, signal.SIGINT)
                time.sleep(0.2)
                shown = b""
                deadline = time.monotonic() + 5
                code = None
                while time.monotonic() < deadline and code is None:
                    try:
                        shown += os.read(master, 65536)
                        continue
                    except (BlockingIOError, OSError):
                        pass
                    ended, status = os.waitpid(pid, os.WNOHANG)
                    if ended:
                        code = os.waitstatus_to_exitcode(status)
                    time.sleep(0.01)
                self.assertEqual(code, 255)
                self.assertTrue(b"^C" in shown[-8192:], shown[-300:])

    def wait_for_end(self, pid, limit):
        started = time.monotonic()
        while time.monotonic() - started < limit:
            ended, status = os.waitpid(pid, os.WNOHANG)
            if ended:
                return os.waitstatus_to_exitcode(status)
            time.sleep(0.02)
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        self.fail(f"still running {limit} s after the signal")

    def test_break_and_terminate_end_the_run_within_two_seconds(self):
        for name, code in (("SIGINT", 255), ("SIGTERM", -signal.SIGTERM)):
            with self.subTest(name):
                pid = self.run_until_output_blocks()
                os.kill(pid, getattr(signal, name))
                self.assertEqual(self.wait_for_end(pid, 2.0), code)


ENDING_SIGNALS = ["SIGTERM", "SIGHUP", "SIGQUIT", "SIGILL", "SIGTRAP", "SIGSYS", "SIGXCPU",
                  "SIGUSR1", "SIGUSR2", "SIGALRM", "SIGVTALRM", "SIGPROF", "SIGSEGV", "SIGBUS",
                  "SIGFPE", "SIGABRT"]


class TerminalGivenBack(unittest.TestCase):
    def open(self, **pane) -> Pane:
        pane = Pane(60, 20, log_bytes(random_calls(3)), **pane)
        self.addCleanup(pane.close)
        return pane

    def test_every_signal_that_ends_the_run_gives_the_terminal_back(self):
        def end_by(name: str):
            pane = Pane(60, 20, b"")
            try:
                pane.type("0612")
                number = getattr(signal, name)
                os.kill(pane.pid(), number)
                code, modes = pane.wait_for_exit()
                return name, number, code, modes, pane.flags(), pane.text()
            finally:
                pane.close()

        with ThreadPoolExecutor(max_workers=4) as pool:
            for name, number, code, modes, flags, text in pool.map(end_by, ENDING_SIGNALS):
                with self.subTest(name):
                    self.assertEqual(code, 128 + number)
                    self.assertTrue(sane(modes), modes)
                    self.assertEqual(flags, {"autowrap": True, "cursor": True})
                    self.assertTrue(text.startswith("Adjon meg egy telefonszámot!: 0612"), text)

    def test_a_stop_from_outside_gives_the_terminal_back_and_fg_takes_it_again(self):
        pane = self.open(job_control=True)
        pane.type("3912")
        pid = pane.pid()
        # As job control stops a job: the whole process group.
        os.killpg(os.getpgid(pid), signal.SIGTSTP)
        deadline = time.monotonic() + 10
        while Path(f"/proc/{pid}/stat").read_text().split(") ", 1)[1][0] != "T":
            self.assertLess(time.monotonic(), deadline, "the program did not stop")
            time.sleep(0.05)
        self.assertTrue(sane(pane.modes()), pane.modes())
        pane.wait_for(lambda s: "Stopped" in s)
        self.assertEqual(pane.flags(), {"autowrap": True, "cursor": True})
        pane.type("fg")
        pane.press("Enter")
        # The whole screen comes back, with the line being edited.
        pane.wait_for(lambda s: s.startswith("Adjon meg egy telefonszámot!: 3912")
                      and "fg" not in s)
        pane.type("345678")
        pane.press("Enter")
        for answer in ("10", "0", "0", "10", "1", "1"):
            pane.type(answer)
            pane.press("Enter")
        screen = pane.wait_for(lambda s: "fizetend" in s)
        self.assertTrue(screen.startswith("Adjon meg egy telefonszámot!: 3912345678\n"
                                          "A telefonszám mobil\n"), screen)
        pane.press("Enter")
        code, modes = pane.wait_for_exit()
        self.assertEqual(code, 0)
        self.assertTrue(sane(modes), modes)

    def test_a_terminal_that_refuses_its_modes_is_written_to_as_plain_text(self):
        need("strace")
        # The fifth ioctl sets the modes, after two terminal tests, the size
        # and reading the modes.
        pane = self.open(wrapper=" ".join(strace_command("ioctl", inject="ioctl:error=EIO:when=5",
                                                         follow=False)))
        for answer in ("3912345678", "10", "0", "0", "10", "1", "1", ""):
            pane.type(answer)
            pane.press("Enter")
        code, modes = pane.wait_for_exit()
        self.assertEqual(code, 0, pane.text())
        self.assertTrue(sane(modes), modes)
        # The terminal echoed what was typed; the program wrote plain lines.
        self.assertIn("Adjon meg egy telefonszámot!: 3912345678\nA telefonszám mobil", pane.text())


class LargeFiles(unittest.TestCase):
    def test_a_log_larger_than_4_gib(self):
        # Sparse: the records, the end of the text, then nothing to 5 GiB.
        # Opened and asked about as any log, also on a 32-bit machine.
        calls = random_calls(100, seed=9)
        workdir = new_workdir()
        with open(workdir / "hivasok.txt", "wb") as log:
            log.write(log_bytes(calls) + b"\x1a")
            log.truncate(5 * 1024**3)
        run = run_program(DIALOGUE, workdir=workdir)
        self.assertEqual(run.code, 0, run.text[-200:])
        self.assertEqual(run.minutes_file(), minutes_bytes(calls))
