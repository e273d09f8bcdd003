"""The whole run: dialogue, minutes file and summary, byte for byte."""

import shutil
import unittest
from fractions import Fraction

from calls import Call, log_bytes, minutes_bytes, random_calls
from harness import SOURCE, dialogue, new_workdir, run_program, single_call, summary

DIALOGUE = dialogue("3912345678")
DIALOGUE_OUTPUT = single_call("mobil", 2)


def calls_of(start, minutes: int, number: str, count: int = 1) -> list[Call]:
    seconds = start[0] * 3600 + start[1] * 60 + start[2] + minutes * 60
    finish = (seconds // 3600 % 24, seconds // 60 % 60, seconds % 60)
    return [Call(start, finish, number)] * count


PEAK, OFF_PEAK = (10, 0, 0), (20, 0, 0)
MOBILE, LANDLINE = "7112345678", "0612345678"


class WholeRun(unittest.TestCase):
    def check(self, calls: list[Call], charge: str):
        run = run_program(DIALOGUE, log=log_bytes(calls))
        peak = sum(c.peak for c in calls)
        mobile = sum(c.minutes for c in calls if c.mobile)
        landline = sum(c.minutes for c in calls if not c.mobile)
        expected = DIALOGUE_OUTPUT + summary(peak, len(calls) - peak, mobile, landline, charge)
        self.assertEqual(run.text, expected)
        self.assertEqual(run.code, 0)
        self.assertEqual(run.minutes_file(), minutes_bytes(calls))

    def test_empty_log(self):
        self.check([], "0.00")

    def test_peak_charges(self):
        cases = [
            (calls_of(PEAK, 1, MOBILE), "69.18"),
            (calls_of(PEAK, 2, LANDLINE), "60.00"),
            (calls_of(PEAK, 1, LANDLINE) + calls_of(PEAK, 1, MOBILE), "99.17"),
            (calls_of(PEAK, 255, MOBILE), "17639.62"),
            (calls_of(PEAK, 1, MOBILE, 200), "13835.00"),
            (calls_of(PEAK, 255, MOBILE, 200), "3527925.00"),
        ]
        for calls, charge in cases:
            with self.subTest(charge=charge):
                self.check(calls, charge)

    def test_three_calls_one_in_peak_time(self):
        calls = (calls_of((18, 0, 1), 3, MOBILE) + calls_of((18, 0, 0), 2, LANDLINE)
                 + calls_of((6, 59, 59), 5, LANDLINE))
        self.check(calls, "60.00")

    def test_one_character_number_after_a_mobile_number_is_a_landline(self):
        # The number read before leaves its characters behind in the record
        # the next one is read into: only the new one's own count.
        calls = (calls_of(PEAK, 3, "3912345678") + calls_of(PEAK, 2, "3")
                 + calls_of(OFF_PEAK, 1, "4"))
        self.check(calls, "267.53")

    def test_mobile_minutes_above_32767_print_as_they_are(self):
        self.check(calls_of(OFF_PEAK, 1200, MOBILE, 30), "0.00")

    def test_sample_log_whole_transcript(self):
        workdir = new_workdir()
        shutil.copy(SOURCE / "sample" / "hivasok.txt", workdir / "hivasok.txt")
        run = run_program(DIALOGUE, workdir=workdir)
        golden = SOURCE / "tests" / "e2e" / "golden"
        self.assertEqual(run.text, (golden / "sample_transcript.txt").read_bytes().decode("utf-8"))
        self.assertEqual(run.minutes_file(), (golden / "sample_percek.txt").read_bytes())
        self.assertEqual(run.code, 0)

    def test_random_log_figures(self):
        calls = random_calls(2000, seed=5)
        run = run_program(DIALOGUE, log=log_bytes(calls))
        self.assertEqual(run.code, 0)
        lines = run.text[len(DIALOGUE_OUTPUT):].split("\r\n")
        peak = sum(c.peak for c in calls)
        self.assertEqual(lines[0], f"A csúcsidôs hívások száma: {peak}")
        self.assertEqual(lines[1], f"A csúcsidôn kívüli hívások száma: {len(calls) - peak}")
        self.assertEqual(lines[2], "A mobil számos hívások számlázott percei: "
                         f"{sum(c.minutes for c in calls if c.mobile)}")
        self.assertEqual(lines[3], "A vezetékes hívások számlázott percei:"
                         f"{sum(c.minutes for c in calls if not c.mobile)}")
        # The charge agrees with exact arithmetic to the cent or so: the
        # six-byte rounding shows only in the last digit.
        charge = Fraction(lines[4].rsplit(" ", 1)[1])
        rate = {True: Fraction(69175, 1000), False: Fraction(30)}
        expected = sum(c.minutes * rate[c.mobile] for c in calls if c.peak)
        self.assertLessEqual(abs(charge - expected), Fraction(2, 100))


if __name__ == "__main__":
    unittest.main()
