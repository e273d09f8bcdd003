"""The call log and the minutes file: fixtures of our own, whole files."""

import shutil
import unittest
from pathlib import Path

from calls import Call, log_bytes, minutes_bytes, random_calls
from harness import FAILURE_LINE, SOURCE, WINE, dialogue, new_workdir, run_program

DIALOGUE = dialogue()

TEN_CALLS = [
    Call((10, 0, 0), (10, 1, 1), "3912345678"),
    Call((6, 59, 59), (7, 5, 0), "0612345678"),
    Call((18, 0, 0), (18, 0, 0), "4100000000"),
    Call((18, 0, 1), (19, 0, 0), "7111111111"),
    Call((23, 59, 30), (0, 0, 30), "0622222222"),
    Call((0, 0, 0), (23, 59, 59), "70"),
    Call((12, 30, 15), (12, 30, 16), ""),
    Call((7, 0, 0), (7, 1, 0), "39123456789012"),
    Call((15, 0, 0), (10, 0, 0), " 391"),
    Call((8, 8, 8), (9, 9, 9), "4"),
]


class MinutesFile(unittest.TestCase):
    def check(self, log: bytes, expected_minutes: bytes):
        run = run_program(DIALOGUE, log=log)
        self.assertEqual(run.code, 0, run.text)
        self.assertEqual(run.minutes_file(), expected_minutes)
        return run

    def test_empty_log(self):
        self.check(b"", b"")

    def test_log_whose_first_byte_ends_the_text(self):
        self.check(b"\x1a10 0 0 10 1 1\r\n3912345678\r\n", b"")

    def test_ten_mixed_records(self):
        self.check(log_bytes(TEN_CALLS), minutes_bytes(TEN_CALLS))
        self.check(log_bytes(TEN_CALLS[:1]), b"2 3912345678\r\n")

    def test_last_number_line_without_line_end(self):
        self.check(log_bytes(TEN_CALLS[:2])[:-2], minutes_bytes(TEN_CALLS[:2]))

    def test_blank_lines_after_the_last_record_make_no_record(self):
        self.check(log_bytes(TEN_CALLS[:2]) + b"\r\n\r\n  \r\n", minutes_bytes(TEN_CALLS[:2]))

    def test_lf_and_cr_line_ends(self):
        self.check(log_bytes(TEN_CALLS, end="\n"), minutes_bytes(TEN_CALLS))
        self.check(log_bytes(TEN_CALLS, end="\r"), minutes_bytes(TEN_CALLS))

    def test_record_ending_right_after_its_sixth_field_has_an_empty_number(self):
        self.check(b"10 0 0 10 0 30", b"1 \r\n")

    def test_fields_spread_over_lines_and_tabs(self):
        self.check(b"10\t0\r\n0 10\r\n 1 1\r\n0612345678\r\n", b"2 0612345678\r\n")

    def test_end_of_text_inside_the_log_ends_it(self):
        self.check(log_bytes(TEN_CALLS[:1]) + b"\x1a" + log_bytes(TEN_CALLS[1:2]),
                   minutes_bytes(TEN_CALLS[:1]))

    def test_existing_minutes_file_is_replaced(self):
        workdir = new_workdir()
        (workdir / "percek.txt").write_bytes(b"old content that is longer\r\n" * 10)
        run = run_program(DIALOGUE, workdir=workdir, log=log_bytes(TEN_CALLS[:1]))
        self.assertEqual(run.minutes_file(), b"2 3912345678\r\n")

    def test_logs_of_many_records(self):
        for count in (250, 100_000):
            calls = random_calls(count, seed=count)
            self.check(log_bytes(calls), minutes_bytes(calls))

    def test_sample_log_gives_the_golden_minutes_file(self):
        workdir = new_workdir()
        shutil.copy(SOURCE / "sample" / "hivasok.txt", workdir / "hivasok.txt")
        run = run_program(DIALOGUE, workdir=workdir)
        self.assertEqual(run.code, 0)
        golden = (SOURCE / "tests" / "e2e" / "golden" / "sample_percek.txt").read_bytes()
        self.assertEqual(run.minutes_file(), golden)


class RecordsNearThePlainForm(unittest.TestCase):
    """Records that the whole-record scan could take for plain ones, each
    in front of records it does take: read as the items read them."""

    def test_near_plain_records(self):
        behind = random_calls(200, seed=5)
        good = Call((7, 0, 0), (7, 0, 30), "39123456")
        cases = [
            # The first field no number: the record's first statement fails.
            ("a first field that is no number", b"A 0 0 10 0 0\r\n3912345678\r\n"
             + log_bytes(behind), 106, b"", "0002:004A"),
            # 0x1A inside the number ends the text there, as it ends the log.
            ("an end of text inside the number", b"7 0 0 7 4 1\r\n391234\x1a678\r\n"
             + log_bytes(behind), 0, b"5 391234\r\n", None),
            # A short number and then an empty line: the line ends the number.
            ("a short number before an empty line",
             log_bytes([good]) + b"\r\n" + log_bytes(behind), 0, minutes_bytes([good, *behind]),
             None),
        ]
        for name, log, code, minutes, site in cases:
            with self.subTest(name):
                run = run_program(DIALOGUE, log=log)
                self.assertEqual(run.code, code, run.text[-200:])
                self.assertEqual(run.minutes_file(), minutes)
                if site is not None:
                    self.assertTrue(run.text.endswith(f"Runtime error {code:03} at {site}.\r\n"),
                                    run.text[-200:])


class Failures(unittest.TestCase):
    OLD = b"5 0612345678\r\n"

    def check(self, run, code: int, minutes: bytes | None):
        self.assertEqual(run.code, code, run.text)
        self.assertIsNotNone(run.failure, run.text)
        self.assertEqual(run.failure[0], code)
        self.assertEqual(run.minutes_file(), minutes)

    def workdir_with_old_minutes(self) -> Path:
        workdir = new_workdir()
        (workdir / "percek.txt").write_bytes(self.OLD)
        return workdir

    def test_missing_log_leaves_the_old_minutes_file(self):
        self.check(run_program(DIALOGUE, workdir=self.workdir_with_old_minutes()), 2, self.OLD)

    def test_log_that_is_a_directory(self):
        workdir = self.workdir_with_old_minutes()
        (workdir / "hivasok.txt").mkdir()
        self.check(run_program(DIALOGUE, workdir=workdir), 5, self.OLD)

    @unittest.skipIf(WINE, "another user has no wine prefix")
    def test_log_the_user_may_not_read(self):
        workdir = self.workdir_with_old_minutes()
        (workdir / "hivasok.txt").write_bytes(log_bytes(TEN_CALLS))
        (workdir / "hivasok.txt").chmod(0o000)
        (workdir / "percek.txt").chmod(0o666)
        self.check(run_program(DIALOGUE, workdir=workdir, as_nobody=True), 5, self.OLD)

    def test_minutes_file_that_cannot_be_created(self):
        workdir = new_workdir()
        (workdir / "percek.txt").mkdir()
        run = run_program(DIALOGUE, workdir=workdir, log=log_bytes(TEN_CALLS))
        self.assertEqual(run.code, 5)
        self.assertIsNotNone(FAILURE_LINE.search(run.text))

    def test_minutes_file_on_a_full_disk(self):
        workdir = new_workdir()
        (workdir / "percek.txt").symlink_to("/dev/full")
        run = run_program(DIALOGUE, workdir=workdir, log=log_bytes(TEN_CALLS))
        self.assertEqual(run.code, 101, run.text)
        self.assertIsNotNone(FAILURE_LINE.search(run.text))

    def test_non_numeric_field_in_record_seven_keeps_records_one_to_six(self):
        log = log_bytes(TEN_CALLS[:6]) + b"10 0 x 10 1 1\r\n0612345678\r\n" + log_bytes(TEN_CALLS[6:])
        self.check(run_program(DIALOGUE, log=log), 106, minutes_bytes(TEN_CALLS[:6]))

    def test_out_of_range_minute(self):
        log = log_bytes(TEN_CALLS[:2]) + b"10 60 0 10 1 1\r\n0612345678\r\n"
        self.check(run_program(DIALOGUE, log=log), 106, minutes_bytes(TEN_CALLS[:2]))

    def test_log_ending_inside_the_time_fields_of_its_last_record(self):
        for tail in (b"10 0 0", b"10 0 0 10 1\r\n", b"10\r\n"):
            log = log_bytes(TEN_CALLS[:3]) + tail
            self.check(run_program(DIALOGUE, log=log), 106, minutes_bytes(TEN_CALLS[:3]))


if __name__ == "__main__":
    unittest.main()
