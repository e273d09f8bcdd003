"""Runs the program in a real terminal: a tmux pane that we type into with
send-keys and read with capture-pane."""

import os
import pty
import select
import shutil
import signal
import subprocess
import time
import uuid
from pathlib import Path

from harness import PROGRAM, new_workdir


def sane(modes: str) -> bool:
    """Whether `stty -a` shows the cooked modes a shell expects."""
    words = modes.replace(";", " ").split()
    return all(flag in words for flag in ("icanon", "echo", "isig", "icrnl", "opost"))


class PseudoTerminal:
    """The program on a pseudo-terminal of its own, in a folder of its own
    with log as its call log, with the environment's additions and its
    arguments; standard input from a file holding stdin, when given."""

    def __init__(self, log: bytes, environment: dict[str, str] | None = None,
                 arguments: tuple[str, ...] = (), stdin: bytes | None = None):
        self.workdir = new_workdir()
        (self.workdir / "hivasok.txt").write_bytes(log)
        if stdin is not None:
            (self.workdir / "answers").write_bytes(stdin)
        self.pid, self.master = pty.fork()
        if self.pid == 0:
            os.chdir(self.workdir)
            os.environ.update(environment or {})
            if stdin is not None:
                os.dup2(os.open(self.workdir / "answers", os.O_RDONLY), 0)
            os.execv(os.path.abspath(PROGRAM), ["telefonszamla", *arguments])
        self.shown = b""
        self.code: int | None = None

    def write(self, data: bytes) -> None:
        os.write(self.master, data)

    def read_until(self, wanted: bytes, timeout: float = 10) -> bool:
        """Reads what the program shows until wanted is among it (True) or
        the time is up or the terminal closes (False)."""
        deadline = time.monotonic() + timeout
        while wanted not in self.shown and time.monotonic() < deadline:
            if not self.read_some():
                break
        return wanted in self.shown

    def read_some(self) -> bool:
        """One read of what the program shows, waiting up to 0.1 s; False
        once the terminal has closed."""
        if not select.select([self.master], [], [], 0.1)[0]:
            return True
        try:
            chunk = os.read(self.master, 65536)
        except OSError:
            return False  # the program ended and the terminal went away
        self.shown += chunk
        return bool(chunk)

    def read_to_end(self, timeout: float = 10) -> bytes:
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and self.read_some():
            pass
        return self.shown

    def wait(self, timeout: float = 5) -> int | None:
        """The exit code once the program has ended; None (and the program
        killed) when it does not end in time."""
        deadline = time.monotonic() + timeout
        while self.code is None and time.monotonic() < deadline:
            try:
                ended, status = os.waitpid(self.pid, os.WNOHANG)
            except ChildProcessError:
                return None  # the caller has waited for it already
            if ended:
                self.code = os.waitstatus_to_exitcode(status)
            else:
                time.sleep(0.02)
        if self.code is None:
            try:
                os.kill(self.pid, signal.SIGKILL)
                os.waitpid(self.pid, 0)
            except (ProcessLookupError, ChildProcessError):
                pass
        return self.code

    def close(self) -> None:
        os.close(self.master)
        if self.code is None:
            self.wait(0)


class Pane:
    """wrapper goes in front of the program (strace, say). With job_control
    the program is started from an interactive shell, as a user would, so
    that it runs as a job of its own that can be stopped and continued."""

    def __init__(self, width: int = 80, height: int = 25, log: bytes | None = b"",
                 wrapper: str = "", job_control: bool = False, wait: bool = True,
                 stdin: str = "", command: str = ""):
        if shutil.which("tmux") is None:
            raise RuntimeError("tmux is needed for the terminal tests")
        self.socket = f"telefonszamla-{uuid.uuid4().hex[:8]}"
        self.workdir = new_workdir()
        if log is not None:
            (self.workdir / "hivasok.txt").write_bytes(log)
        self.status = self.workdir / "status.txt"
        # After the program the shell notes its exit code and the terminal's
        # modes, then waits, so the pane and its screen stay.
        # stdin: a command whose output becomes the program's standard input.
        # command: the whole command line that runs the program, in place of
        # the one made from the program, its wrapper and its input.
        feed = f"{stdin} | " if stdin else ""
        command = command or f"{feed}{wrapper} {os.path.abspath(PROGRAM)}"
        run = (f"{command}; "
               f"echo \"exit $?\" > {self.status}.tmp; stty -a >> {self.status}.tmp; "
               f"mv {self.status}.tmp {self.status}")
        if job_control:
            self.tmux("new-session", "-d", "-s", "run", "-x", str(width), "-y", str(height),
                      "env", "PS1=$ ", "bash", "--norc", "--noprofile", "--noediting", "-i")
            self.wait_for(lambda screen: "$" in screen)
            # A job of its own whose status is noted only once the program ends.
            self.type(f"cd {self.workdir} && clear && ({run})")
            self.press("Enter")
        else:
            script = f"ulimit -c 0; cd {self.workdir} && clear && {run}; exec sleep 600"
            self.tmux("new-session", "-d", "-s", "run", "-x", str(width), "-y", str(height),
                      "bash", "--norc", "--noprofile", "-c", script)
        if wait:
            self.wait_for(lambda screen: "Adjon meg" in screen)

    def flags(self) -> dict[str, bool]:
        """Whether the terminal wraps at the right margin and shows its cursor."""
        wrap, cursor = self.tmux("display", "-p", "-t", "run",
                                 "#{wrap_flag} #{cursor_flag}").split()
        return {"autowrap": wrap == "1", "cursor": cursor == "1"}

    def modes(self) -> str:
        """`stty -a` of the pane's terminal, read from outside."""
        tty = self.tmux("display", "-p", "-t", "run", "#{pane_tty}").strip()
        return subprocess.run(["stty", "-a", "-F", tty], stdout=subprocess.PIPE,
                              check=True).stdout.decode()

    def tmux(self, *args: str) -> str:
        env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        completed = subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *args],
                                   stdout=subprocess.PIPE, check=True, env=env, timeout=30)
        return completed.stdout.decode("utf-8")

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], stderr=subprocess.DEVNULL)
        # The server leaves its socket behind.
        folder = Path(os.environ.get("TMUX_TMPDIR", "/tmp")) / f"tmux-{os.getuid()}"
        (folder / self.socket).unlink(missing_ok=True)

    def type(self, text: str, pause: float = 0.05):
        """Types the text literally, as a user would."""
        self.tmux("send-keys", "-t", "run", "-l", text)
        time.sleep(pause)

    def press(self, *keys: str, pause: float = 0.05):
        """Presses named keys: Enter, BSpace, Escape, C-d, Up, F5, ..."""
        for key in keys:
            self.tmux("send-keys", "-t", "run", key)
            # A byte soon after ESC would make it Alt with that key: leave
            # the program well past its wait before typing on.
            time.sleep(max(pause, 0.3) if key == "Escape" else pause)

    def screen(self) -> list[str]:
        return self.tmux("capture-pane", "-p", "-t", "run").split("\n")[:-1]

    def text(self) -> str:
        return "\n".join(line.rstrip() for line in self.screen()).rstrip("\n")

    def wait_for(self, predicate, timeout: float = 10) -> str:
        deadline = time.monotonic() + timeout
        while True:
            text = self.text()
            if predicate(text):
                return text
            if time.monotonic() > deadline:
                raise AssertionError(f"the screen never showed what was awaited:\n{text}")
            time.sleep(0.05)

    def wait_for_exit(self, timeout: float = 10) -> tuple[int, str]:
        """The exit code and `stty -a` of the terminal after the program."""
        deadline = time.monotonic() + timeout
        while not self.status.exists():
            if time.monotonic() > deadline:
                raise AssertionError(f"the program did not end:\n{self.text()}")
            time.sleep(0.05)
        first, rest = self.status.read_text().split("\n", 1)
        return int(first.split()[1]), rest

    def pid(self) -> int:
        for _ in range(100):
            found = subprocess.run(["pgrep", "-f", "-x", os.path.abspath(PROGRAM)],
                                   stdout=subprocess.PIPE).stdout.split()
            # The program runs in this pane's workdir.
            for pid in found:
                try:
                    here = Path(f"/proc/{int(pid)}/cwd").resolve(strict=True)
                except OSError:
                    continue  # a program of another pane, gone meanwhile
                if here == self.workdir.resolve():
                    return int(pid)
            time.sleep(0.05)
        raise AssertionError("the program is not running")

    def send_bytes(self, data: bytes):
        """Sends raw bytes, as a terminal sends them for keys."""
        self.tmux("send-keys", "-t", "run", "-H", *(f"{b:02x}" for b in data))

    def tty(self) -> str:
        return self.tmux("display", "-p", "-t", "run", "#{pane_tty}").strip()

    def resize(self, width: int, height: int):
        self.tmux("resize-window", "-t", "run", "-x", str(width), "-y", str(height))
        time.sleep(0.2)
