"""--help and --version, answered before anything else; other arguments
change nothing."""

import os
import re
import subprocess
import unittest

from harness import (PROGRAM, RUNNER, SOURCE, answers, new_workdir, run_program, single_call,
                     summary)

VERSION = re.search(r"project\(telefonszamla VERSION (\S+)",
                    (SOURCE / "CMakeLists.txt").read_text()).group(1)


def run_with(*arguments: str, stdout=subprocess.PIPE) -> subprocess.CompletedProcess:
    workdir = new_workdir()
    completed = subprocess.run([*RUNNER, os.path.abspath(PROGRAM), *arguments], cwd=workdir,
                               stdin=subprocess.DEVNULL, stdout=stdout, stderr=subprocess.PIPE,
                               timeout=30)
    # Answered before the run: no file was touched.
    assert not (workdir / "percek.txt").exists()
    return completed


class Options(unittest.TestCase):
    def test_help(self):
        completed = run_with("--help")
        self.assertEqual(completed.returncode, 0)
        text = completed.stdout.decode()
        self.assertTrue(text.startswith("Usage: telefonszamla [OPTION]\n"), text)
        self.assertIn("--version", text)
        self.assertEqual(completed.stderr, b"")

    def test_version(self):
        completed = run_with("--version")
        self.assertEqual(completed.returncode, 0)
        lines = completed.stdout.decode().splitlines()
        self.assertEqual(lines[0], f"telefonszamla {VERSION}")
        self.assertIn("Copyright (C) 2026 The telefonszamla authors.", lines)

    def test_help_comes_first_wherever_it_stands(self):
        self.assertTrue(run_with("x", "--version", "--help").stdout.startswith(b"Usage:"))

    def test_a_text_that_cannot_be_written_is_exit_code_1(self):
        with open("/dev/full", "wb") as full:
            completed = run_with("--help", stdout=full)
        self.assertEqual(completed.returncode, 1)
        self.assertEqual(completed.stderr, b"telefonszamla: write error\n")

    def test_other_arguments_are_ignored(self):
        typed = answers("3912345678", "10", "0", "0", "10", "1", "1", "")
        run = run_program(typed, log=b"", wrap=[], args=["--verbose", "-x"])
        self.assertEqual(run.code, 0)
        self.assertEqual(run.text, single_call("mobil", 2) + summary(0, 0, 0, 0, "0.00"))


if __name__ == "__main__":
    unittest.main()
