"""The single-call check on piped input and output, whole transcripts."""

import os
import re
import subprocess
import unittest

from harness import (FAILURE_LINE, PROGRAM, RUNNER, answers, new_workdir, run_program,
                     single_call, summary, wait_until_reading)

EMPTY_LOG = b""
EMPTY_SUMMARY = summary(0, 0, 0, 0, "0.00")


class CompleteDialogue(unittest.TestCase):
    def check(self, typed: str, kind: str, minutes: int):
        run = run_program(typed, log=EMPTY_LOG)
        self.assertEqual(run.code, 0, run.text)
        self.assertEqual(run.text, single_call(kind, minutes) + EMPTY_SUMMARY)

    def test_mobile_number(self):
        self.check(answers("3912345678", "10", "0", "0", "10", "1", "1", ""), "mobil", 2)

    def test_landline_number(self):
        self.check(answers("0612345678", "10", "0", "0", "10", "0", "1", ""), "vezetékes", 1)

    def test_empty_number_is_a_landline(self):
        self.check(answers("", "10", "0", "0", "10", "0", "0", ""), "vezetékes", 0)

    def test_long_number_is_judged_by_its_first_two_characters(self):
        self.check(answers("71234567890123456", "8", "0", "0", "8", "59", "59", ""), "mobil", 60)

    def test_two_numbers_on_one_line_keep_the_first(self):
        self.check(answers("41", "10 20", "0 5", "0", "10", "1", "1", ""), "mobil", 2)

    def test_empty_line_at_an_integer_prompt_shows_no_new_prompt(self):
        self.check(answers("41", "", "", "10", "0", "0", "10", "1", "1", ""), "mobil", 2)

    def test_call_past_midnight(self):
        self.check(answers("06", "23", "59", "30", "0", "0", "30", ""), "vezetékes", 1)

    def test_lf_only_and_cr_only_input(self):
        typed = ["3912345678", "10", "0", "0", "10", "1", "1", ""]
        self.check(answers(*typed, end="\n"), "mobil", 2)
        self.check(answers(*typed, end="\r"), "mobil", 2)

    def test_waits_for_enter_after_the_summary(self):
        # The summary shown, the run waits for one more line; the end of the
        # input ends the wait too.
        workdir = new_workdir()
        (workdir / "hivasok.txt").write_bytes(EMPTY_LOG)
        program = subprocess.Popen([*RUNNER, os.path.abspath(PROGRAM)], cwd=workdir,
                                   stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        program.stdin.write(answers("39", "1", "0", "0", "1", "0", "0").encode())
        program.stdin.flush()
        shown = b""
        while "fizetendô".encode() not in shown:
            chunk = os.read(program.stdout.fileno(), 4096)
            self.assertTrue(chunk, f"the run ended before its summary: {shown!r}")
            shown += chunk
        wait_until_reading(program.pid, 0)
        self.assertIsNone(program.poll(), "the run did not wait for Enter")
        program.stdin.write(b"\r\n")
        program.stdin.close()
        self.assertEqual(program.wait(timeout=30), 0)
        program.stdout.close()
        run = run_program(answers("39", "1", "0", "0", "1", "0", "0"), log=EMPTY_LOG)
        self.assertEqual(run.code, 0)


class FailedReads(unittest.TestCase):
    def check_failure(self, typed: str, kind: str | None, prompts: int, code: int = 106):
        run = run_program(typed, log=EMPTY_LOG)
        self.assertEqual(run.code, code, run.text)
        # Nothing after the failing prompt, not even the next one: the shown
        # pieces, then the failure line alone.
        expected = re.escape(single_call(kind, None, stop_after=prompts)) + FAILURE_LINE.pattern
        match = re.fullmatch(expected, run.text)
        self.assertIsNotNone(match, repr(run.text))
        self.assertEqual(int(match.group(1)), code)

    def test_non_numeric_answer(self):
        self.check_failure(answers("0612345678", "10", "x"), "vezetékes", 6)

    def test_out_of_range_values(self):
        cases = [(("06", "24"), 5), (("06", "-1"), 5), (("06", "300"), 5), (("06", "10", "60"), 6),
                 (("06", "10", "0", "0", "10", "0", "60"), 11)]
        for typed, prompts in cases:
            with self.subTest(typed=typed):
                self.check_failure(answers(*typed), "vezetékes", prompts)

    def test_bytes_that_are_no_character_stay_in_the_answer(self):
        # A byte that is no UTF-8, a sequence cut short, or a character that
        # code page 437 lacks is no digit: the hour is no number.
        for hour in (b"1\xff", b"1\xe2\x82\xac2", b"1\xc3", b"\xc32"):
            with self.subTest(hour=hour):
                self.check_failure(b"06\r\n" + hour + b"\r\n", "vezetékes", 5)
        run = run_program(b"3\xff9\r\n", log=EMPTY_LOG)
        self.assertIn("A telefonszám vezetékes", run.text)

    def test_input_that_ends_before_the_last_time_field(self):
        self.check_failure(answers("06", "10", "0", "0", "10", "1"), "vezetékes", 11)

    def test_input_that_ends_at_once(self):
        self.check_failure("", "vezetékes", 5)

    def test_each_prompt_names_its_own_site(self):
        # The start's hour, then its minute: each read its own statement.
        for typed, line in (((["06", "x"]), b"Runtime error 106 at 0001:0075."),
                            ((["06", "1", "x"]), b"Runtime error 106 at 0001:0094.")):
            with self.subTest(typed=typed):
                run = run_program(answers(*typed), log=EMPTY_LOG)
                self.assertEqual(run.code, 106)
                self.assertTrue(run.raw.endswith(line + b"\r\n"), run.raw[-80:])


if __name__ == "__main__":
    unittest.main()
