"""--help and --version, answered before anything else; an option the
program does not know is refused as GNU programs refuse it; arguments that
are no options change nothing."""

import os
import re
import subprocess
import unittest
from pathlib import Path

from harness import (PROGRAM, RUNNER, SOURCE, answers, new_workdir, run_program, single_call,
                     summary)

RELEASE = re.search(r"project\(telefonszamla VERSION (\S+)",
                    (SOURCE / "CMakeLists.txt").read_text()).group(1)
# What the build under test says: the version its configuration gave it
# (the release's, or, from a checkout with commits after the release, those
# too: tools/build_version.sh, which the package check holds the packages
# to), read from the header it made; from the script where there is none.
GENERATED = Path(PROGRAM).resolve().parent / "generated" / "flow" / "version.h"
if GENERATED.exists():
    VERSION = re.search(r'Version = "([^"]+)"', GENERATED.read_text()).group(1)
else:
    VERSION = subprocess.run(["sh", str(SOURCE / "tools" / "build_version.sh"), RELEASE],
                             stdout=subprocess.PIPE, check=True, text=True).stdout.strip()


# A byte that is no UTF-8 reaches the program as it is, but where node or
# wine stands between: node decodes the arguments first (U+FFFD), wine
# turns them into UTF-16.
NOT_UTF8 = [] if any(name in " ".join(RUNNER) for name in ("node", "wine")) else [
    (b"--\xff".decode("utf-8", "surrogateescape"), "unrecognized option '--\\xFF'"),
    # A character cut short by the end of the argument is shown as its bytes.
    (b"-\xc3".decode("utf-8", "surrogateescape"), "invalid option -- '\\xC3'")]


ON_WINDOWS = "wine" in " ".join(RUNNER)


def in_language(language: str) -> dict[str, str]:
    """This environment with LANG the language and no LC_ variable above it."""
    environment = {k: v for k, v in os.environ.items() if not k.startswith("LC_")}
    return dict(environment, LANG=language)


def run_with(*arguments: str, stdout=subprocess.PIPE, env=None) -> subprocess.CompletedProcess:
    workdir = new_workdir()
    # A log and the whole dialogue: a run that went on would write percek.txt.
    (workdir / "hivasok.txt").write_bytes(b"7 0 0 7 1 0\r\n0612345678\r\n")
    typed = answers("3912345678", "10", "0", "0", "10", "1", "1", "").encode()
    completed = subprocess.run([*RUNNER, os.path.abspath(PROGRAM), *arguments], cwd=workdir,
                               input=typed, stdout=stdout, stderr=subprocess.PIPE,
                               timeout=30, env=env)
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

    def test_help_says_what_this_system_has(self):
        # Windows has no signals and no manual pages, and takes "/?" too;
        # every other system has both.
        text = run_with("--help").stdout.decode()
        self.assertIn("2      an option it does not know", text)
        if ON_WINDOWS:
            self.assertNotIn("128+n", text)
            self.assertIn("README-Windows.txt", text)
            self.assertEqual(run_with("/?").stdout.decode(), text)
        else:
            self.assertIn("128+n  ended by signal n", text)
            self.assertIn("man telefonszamla", text)
            self.assertNotIn("/?", text)

    def test_version(self):
        completed = run_with("--version")
        self.assertEqual(completed.returncode, 0)
        lines = completed.stdout.decode().splitlines()
        self.assertEqual(lines[0], f"telefonszamla {VERSION}")
        self.assertIn("Copyright (C) 2026 The telefonszamla authors.", lines)

    def test_short_forms(self):
        self.assertEqual(run_with("-h").stdout, run_with("--help").stdout)
        self.assertEqual(run_with("-V").stdout, run_with("--version").stdout)

    @unittest.skipIf(RUNNER, "wine takes the user's language from its prefix, not the locale")
    def test_help_in_hungarian_where_the_language_is(self):
        for language, first in (("hu_HU.UTF-8", "Használat: telefonszamla [KAPCSOLÓ]"),
                                ("C.UTF-8", "Usage: telefonszamla [OPTION]")):
            with self.subTest(language=language):
                completed = run_with("--help", env=in_language(language))
                self.assertEqual(completed.stdout.decode().splitlines()[0], first)

    def test_unknown_options_are_refused(self):
        # What a user typed is shown, but control bytes and bytes that are
        # no UTF-8 as \xHH; among short options, the first unknown one.
        for option, said in (("--hlep", "unrecognized option '--hlep'"),
                             ("-x", "invalid option -- 'x'"),
                             ("-xyz", "invalid option -- 'x'"),
                             ("-hVq", "invalid option -- 'q'"),
                             ("-é", "invalid option -- 'é'"),
                             ("--\x1b]0;PWN\x07", "unrecognized option '--\\x1B]0;PWN\\x07'"),
                             ("-\x9b", "invalid option -- '\\xC2\\x9B'"),  # a C1 control in UTF-8
                             ("- ", "invalid option -- ' '"),  # a blank is shown as itself
                             ("-\x01", "invalid option -- '\\x01'"),
                             *NOT_UTF8):
            with self.subTest(option=option):
                completed = run_with(option)
                self.assertEqual(completed.returncode, 2)
                self.assertEqual(completed.stdout, b"")
                self.assertEqual(completed.stderr.decode().replace("\r\n", "\n"),
                                 f"telefonszamla: {said}\n"
                                 "Try 'telefonszamla --help' for more information.\n")

    def test_short_options_combine_as_getopt_takes_them(self):
        help_text = run_with("--help").stdout
        version_text = run_with("--version").stdout
        for options, expected in (("-hV", help_text), ("-Vh", help_text), ("-hh", help_text),
                                  ("-VV", version_text)):
            with self.subTest(options=options):
                completed = run_with(options)
                self.assertEqual((completed.returncode, completed.stdout), (0, expected))

    @unittest.skipIf(RUNNER, "wine takes the user's language from its prefix, not the locale")
    def test_one_language_per_run(self):
        completed = run_with("--hlep", env=in_language("hu_HU.UTF-8"))
        self.assertEqual(completed.returncode, 2)
        self.assertEqual(completed.stderr.decode(),
                         "telefonszamla: ismeretlen kapcsoló: '--hlep'\n"
                         "További tudnivalók: 'telefonszamla --help'.\n")

    def test_help_comes_first_wherever_it_stands(self):
        self.assertTrue(run_with("x", "--version", "--help").stdout.startswith(b"Usage:"))

    def test_a_text_that_cannot_be_written_is_exit_code_1(self):
        with open("/dev/full", "wb") as full:
            completed = run_with("--help", stdout=full)
        self.assertEqual(completed.returncode, 1)
        self.assertEqual(completed.stderr, b"telefonszamla: write error\n")

    def test_arguments_that_are_no_options_are_ignored(self):
        typed = answers("3912345678", "10", "0", "0", "10", "1", "1", "")
        run = run_program(typed, log=b"", wrap=[], args=["extra", "-", "--", "-x"])
        self.assertEqual(run.code, 0)
        self.assertEqual(run.text, single_call("mobil", 2) + summary(0, 0, 0, 0, "0.00"))


if __name__ == "__main__":
    unittest.main()
