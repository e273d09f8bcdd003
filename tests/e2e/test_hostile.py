"""Hostile input: nothing may hang, crash or lose a line written before a
failure."""

import os
import random
import re
import subprocess
import threading
import unittest

from calls import Call, log_bytes, minutes_bytes, random_calls
from harness import (FAILURE_LINE, PROGRAM, RUNNER, answers, dialogue, need, new_workdir,
                     open_pipe_to, run_program, summary)

DIALOGUE = dialogue()
MINUTES_LINE = re.compile(rb"\d{1,4} [^\r\n]{0,10}\r\n")


class HostileLogs(unittest.TestCase):
    def test_random_bytes(self):
        rng = random.Random(17)
        for size in (1, 10, 100, 5000, 100_000):
            # Mostly digits, blanks and line ends, so that some records get far.
            alphabet = b"0123456789 \r\n\t\x1a\x00$-+x" + bytes(range(256))
            log = bytes(rng.choice(alphabet[:18] if rng.random() < 0.9 else alphabet)
                        for _ in range(size))
            with self.subTest(size=size):
                run = run_program(DIALOGUE, log=log, timeout=30)
                self.assertIn(run.code, (0, 106), run.text[-200:])
                if run.code == 106:
                    self.assertEqual(run.failure[0] if run.failure else None, 106, run.text[-200:])
                minutes = run.minutes_file()
                self.assertEqual(MINUTES_LINE.sub(b"", minutes), b"", minutes[:200])

    def test_number_line_of_100000_characters(self):
        calls = [Call((10, 0, 0), (10, 5, 0), "7" * 100_000), Call((11, 0, 0), (11, 0, 1), "41")]
        run = run_program(DIALOGUE, log=log_bytes(calls))
        self.assertEqual(run.code, 0)
        self.assertEqual(run.minutes_file(), b"5 7777777777\r\n1 41\r\n")

    def test_nul_bytes_and_end_of_text_inside_records(self):
        log = (b"10\x000\x000 10 1 1\r\n0612\x00345\r\n"   # NUL separates fields like a blank
               b"12 0 0 12 0 30\r\n3912\x1a99\r\n"        # 0x1A ends the text
               b"13 0 0 13 1 0\r\n4100000000\r\n")
        run = run_program(DIALOGUE, log=log)
        self.assertEqual(run.code, 0, run.text)
        self.assertEqual(run.minutes_file(), b"2 0612\x00345\r\n1 3912\r\n")

    def test_a_million_blank_lines(self):
        run = run_program(DIALOGUE, log=b"\r\n" * 1_000_000)
        self.assertEqual(run.code, 0)
        self.assertEqual(run.minutes_file(), b"")
        self.assertTrue(run.text.endswith(summary(0, 0, 0, 0, "0.00")))

    def test_full_disk_keeps_what_fits(self):
        if os.geteuid() != 0:
            self.skipTest("mounting a small file system needs root")
        need("mount", "umount")
        workdir = new_workdir()
        disk = workdir / "disk"
        disk.mkdir()
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", str(disk)])
        if mounted.returncode != 0:
            self.skipTest("this machine cannot mount a file system")
        self.addCleanup(subprocess.run, ["umount", str(disk)])
        calls = random_calls(20_000, seed=3)
        (workdir / "hivasok.txt").write_bytes(log_bytes(calls))
        (disk / "hivasok.txt").symlink_to(workdir / "hivasok.txt")
        run = run_program(DIALOGUE, workdir=disk)
        self.assertEqual(run.code, 101, run.text[-300:])
        self.assertIsNotNone(FAILURE_LINE.search(run.text))
        written = run.minutes_file()
        self.assertGreater(len(written), 0)
        self.assertTrue(minutes_bytes(calls).startswith(written))


class HostileStreams(unittest.TestCase):
    def run_on_streams(self, **popen) -> subprocess.CompletedProcess:
        workdir = new_workdir()
        (workdir / "hivasok.txt").write_bytes(log_bytes(random_calls(1000)))
        return subprocess.run([*RUNNER, os.path.abspath(PROGRAM)], cwd=workdir, timeout=30,
                              **popen)

    def test_standard_input_closed(self):
        completed = self.run_on_streams(stdout=subprocess.PIPE, preexec_fn=lambda: os.close(0))
        self.assertEqual(completed.returncode, 106)
        self.assertRegex(completed.stdout.decode(), r"óra: Runtime error 106 at ")

    def test_standard_input_at_its_end(self):
        completed = self.run_on_streams(stdin=subprocess.DEVNULL, stdout=subprocess.PIPE)
        self.assertEqual(completed.returncode, 106)

    def test_standard_output_a_closed_pipe(self):
        read_end, write_end = os.pipe()
        os.close(read_end)
        try:
            completed = self.run_on_streams(input=DIALOGUE.encode(), stdout=write_end)
        finally:
            os.close(write_end)
        self.assertEqual(completed.returncode, 0)

    def test_standard_output_closed(self):
        # Nothing of the dialogue was shown: the run goes to its end, then
        # says so on standard error.
        completed = self.run_on_streams(input=DIALOGUE.encode(), stderr=subprocess.PIPE,
                                  preexec_fn=lambda: os.close(1))
        self.assertEqual(completed.returncode, 162)
        self.assertEqual(completed.stderr, b"Runtime error 162 at 0001:0162.\r\n")

    def test_call_log_a_named_pipe(self):
        # A log that comes from a pipe is read from where it is, in order.
        workdir = new_workdir()
        calls = random_calls(3000)
        os.mkfifo(workdir / "hivasok.txt")
        program = subprocess.Popen([*RUNNER, os.path.abspath(PROGRAM)], cwd=workdir,
                                   stdin=subprocess.PIPE, stdout=subprocess.DEVNULL)
        program.stdin.write(DIALOGUE.encode())
        program.stdin.close()
        log = open_pipe_to(workdir / "hivasok.txt", program)
        with open(log, "wb") as writer:
            writer.write(log_bytes(calls))
        program.wait(timeout=30)
        completed = program
        self.assertEqual(completed.returncode, 0)
        self.assertEqual((workdir / "percek.txt").read_bytes(), minutes_bytes(calls))

    def test_minutes_file_a_named_pipe(self):
        # A minutes file that is a pipe is written where it is, in order.
        workdir = new_workdir()
        calls = random_calls(3000)
        (workdir / "hivasok.txt").write_bytes(log_bytes(calls))
        os.mkfifo(workdir / "percek.txt")
        read = []
        reader = threading.Thread(
            target=lambda: read.append((workdir / "percek.txt").read_bytes()))
        reader.start()
        try:
            completed = subprocess.run([*RUNNER, os.path.abspath(PROGRAM)], cwd=workdir,
                                       input=DIALOGUE.encode(), stdout=subprocess.PIPE, timeout=30)
        finally:
            if reader.is_alive():
                with open(workdir / "percek.txt", "wb"):
                    pass  # a writer, so that a reader still waiting for one ends
            reader.join(timeout=30)
        self.assertEqual(completed.returncode, 0, completed.stdout[-200:])
        self.assertEqual(read, [minutes_bytes(calls)])

    def test_standard_input_a_directory(self):
        # A read that fails is that read's failure, not the end of the input.
        directory = os.open("/", os.O_RDONLY | os.O_DIRECTORY)
        try:
            completed = self.run_on_streams(stdin=directory, stdout=subprocess.PIPE)
        finally:
            os.close(directory)
        self.assertEqual(completed.returncode, 5)
        self.assertEqual(completed.stdout.decode().splitlines()[-1],
                         "Adjon meg egy telefonszámot!: Runtime error 005 at 0001:0024.")

    def test_typed_line_of_100000_characters(self):
        completed = self.run_on_streams(input=answers("39" + "0" * 100_000, "10", "0", "0", "10", "0",
                                                "1", "").encode(), stdout=subprocess.PIPE)
        self.assertEqual(completed.returncode, 0)
        self.assertIn("A telefonszám mobil\r\n", completed.stdout.decode())


if __name__ == "__main__":
    unittest.main()
