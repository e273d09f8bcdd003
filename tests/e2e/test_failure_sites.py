"""Every place where the program can stop with a failure, each met by the
smallest input (answers, call log, or a file or system call that fails)
that reaches it, with the whole failure line and exit code it must give.
The locations are written out as a user reads them in the failure line:
moving or swapping any site fails this test.

The sites that no input can reach (the dialogue's and the summary's own
writes, which the console never fails, and the charge's overflow, which
valid data never come near) are pinned by tests/flow/check_sites_test.cpp;
together the two name every site of the program once."""

import os
import re
import resource
import subprocess
import unittest

from calls import log_bytes, minutes_bytes, random_calls
from harness import (PROGRAM, SANITIZED, SOURCE, answers, calls_on_file, failure_of, need,
                     new_workdir, strace_command, traced_run)

NUMBER = "0612345678"
RECORD = b"10 0 0 10 1 1\r\n0612345678\r\n"


def answers_of_times(*times: str, final: bool = True) -> str:
    """The answers: the number, the six times, and the final Enter."""
    lines = [NUMBER, *times]
    return answers(*lines, *([""] if final else []))


GOOD = ("10", "0", "0", "10", "1", "1")
# The six reads of the times, and the six fields of a record, in their order.
TIME_READS = [("StartHourRead", "0001:0075"), ("StartMinuteRead", "0001:0094"),
              ("StartSecondRead", "0001:00B3"), ("FinishHourRead", "0001:00E2"),
              ("FinishMinuteRead", "0001:0101"), ("FinishSecondRead", "0001:0120")]
LOG_FIELDS = [("LogStartHour", "0002:004A"), ("LogStartMinute", "0002:005C"),
              ("LogStartSecond", "0002:006E"), ("LogFinishHour", "0002:0080"),
              ("LogFinishMinute", "0002:0092"), ("LogFinishSecond", "0002:00A4")]
# Every site that an input reaches; each case below meets one of them.
MET = {"NumberRead", "FinalWait", "LostOutput", "LogOpen", "MinutesOpen", "LogAtEnd",
       "LogNumber", "LogClose", "MinutesValue", "MinutesBlank",
       "MinutesNumber", "MinutesClose", *(site for site, _ in TIME_READS + LOG_FIELDS)}


def bad_answer(position: int) -> str:
    """The six times with the one at position (0-5) not a number."""
    return answers_of_times(*GOOD[:position], "x", *GOOD[position + 1:])


def bad_field(position: int) -> bytes:
    """A call log whose only record has the field at position (0-5) not a number."""
    fields = ["10", "0", "0", "10", "1", "1"]
    fields[position] = "x"
    return (" ".join(fields) + "\r\n" + NUMBER + "\r\n").encode()


def failing_call(workdir, answers_text: str, kind: str, name: str | None, which: int):
    """The strace command that fails, with EIO, the which-th call of the
    kind (-1 the last) on the file of the name, as a clean run makes them."""
    clean, trace = traced_run(answers_text, workdir, kind, "openat")
    if clean.code != 0:
        raise AssertionError(f"the clean run ended with {clean.code}")
    when = calls_on_file(trace, kind, name)[which]
    return strace_command(kind, inject=f"{kind}:error=EIO:when={when}")


def minutes_limit(calls, item: str) -> int:
    """A file-size limit at which the 128-byte hand-on that the statement of
    the item (the value, the blank or the number and its line end) began
    is the first that does not fit, whole."""
    position = 0
    for call in calls:
        for name, text in (("value", str(call.minutes)), ("blank", " "),
                           ("number", call.number[:10] + "\r\n")):
            end = position + len(text)
            # The hand-on happens when the buffer's 128th byte is written.
            boundary = (end // 128) * 128
            if name == item and boundary > position and boundary > 128:
                return boundary - 1
            position = end
    raise AssertionError(f"no buffer boundary falls in a {item}")


class FailureSites(unittest.TestCase):
    calls = random_calls(60, seed=1)

    def check(self, run_code: int, output: str, code: int, location: str):
        self.assertEqual(run_code, code, output[-300:])
        self.assertEqual(failure_of(output), (code, location), output[-300:])

    def run_case(self, site: str, code: int, location: str, **how):
        """how: log (None: no log), prepare(workdir), answers, strace (kind,
        file name or None for standard input, which call), stdin, stdout,
        preexec_fn; the failure line is looked for on standard error when
        standard output is given."""
        self.assertIn(site, MET)
        with self.subTest(site):
            workdir = new_workdir()
            log = how.pop("log", RECORD)
            if log is not None:
                (workdir / "hivasok.txt").write_bytes(log)
            if "prepare" in how:
                how.pop("prepare")(workdir)
            answers_text = how.pop("answers", answers_of_times(*GOOD))
            wrap = []
            if "strace" in how:
                if SANITIZED:
                    self.skipTest("strace fails chosen calls; the sanitizers' own calls vary")
                need("strace")
                kind, name, which = how.pop("strace")
                wrap = failing_call(workdir, answers_text, kind, name, which)
            given = {"stdin": how.pop("stdin")} if "stdin" in how else {
                "input": answers_text.encode()}
            stdout = how.pop("stdout", subprocess.PIPE)
            completed = subprocess.run(
                [*wrap, os.path.abspath(PROGRAM)], cwd=workdir, stdout=stdout,
                stderr=subprocess.PIPE, timeout=60, **given, **how)
            shown = completed.stderr if stdout != subprocess.PIPE else completed.stdout
            self.check(completed.returncode, shown.decode(), code, location)

    def test_dialogue(self):
        directory = os.open("/", os.O_RDONLY | os.O_DIRECTORY)
        self.addCleanup(os.close, directory)
        self.run_case("NumberRead", 5, "0001:0024", stdin=directory)
        for position, (site, location) in enumerate(TIME_READS):
            self.run_case(site, 106, location, answers=bad_answer(position))
        self.run_case("FinalWait", 162, "0001:0150", answers=answers_of_times(*GOOD, final=False),
                      strace=("read", None, -1))
        full = open("/dev/full", "wb")
        self.addCleanup(full.close)
        self.run_case("LostOutput", 101, "0001:0162", stdout=full)

    def test_call_log(self):
        self.run_case("LogOpen", 2, "0002:0012", log=None)
        self.run_case("MinutesOpen", 5, "0002:0027",
                      prepare=lambda workdir: (workdir / "percek.txt").mkdir())
        self.run_case("LogAtEnd", 162, "0002:0038", strace=("read", "hivasok.txt", 0))
        for position, (site, location) in enumerate(LOG_FIELDS):
            self.run_case(site, 106, location, log=bad_field(position))
        # The log is read from the system 64 KiB at a time: the second
        # record's time line ends right at the first block's end, so reading
        # its number is what reads from the system again.
        first = b"10 0 0 10 1 1\r\n" + b"0" * (65536 - 2 * 15 - 2) + b"\r\n"
        self.run_case("LogNumber", 162, "0002:00B9", log=first + RECORD,
                      strace=("read", "hivasok.txt", 1))
        self.run_case("LogClose", 162, "0002:0107", strace=("close", "hivasok.txt", 0))

    def test_minutes_file(self):
        log = log_bytes(self.calls)
        for site, item, location in (("MinutesValue", "value", "00CE"),
                                     ("MinutesBlank", "blank", "00E0"),
                                     ("MinutesNumber", "number", "00F2")):
            limit = minutes_limit(self.calls, item)
            self.run_case(site, 101, f"0002:{location}", log=log, preexec_fn=lambda limit=limit:
                          resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit)))
        # Only the close hands on the bytes after the last whole buffer.
        total = len(minutes_bytes(self.calls))
        self.assertNotEqual(total % 128, 0)
        self.run_case("MinutesClose", 101, "0002:0119", log=log, preexec_fn=lambda:
                      resource.setrlimit(resource.RLIMIT_FSIZE, (total - 1, total - 1)))


class EverySiteOnce(unittest.TestCase):
    """The sites met above and those pinned in the unit test are together
    the sites of the program, each once."""

    def test_every_site_is_pinned_once(self):
        header = (SOURCE / "src" / "flow" / "check_sites.h").read_text()
        body = header[header.index("enum class CheckSite"):header.index("  Count\n")]
        sites = set(re.findall(r"^  (\w+),", body, re.MULTILINE))
        unit = (SOURCE / "tests" / "flow" / "check_sites_test.cpp").read_text()
        unreachable = set(re.findall(r"\{CheckSite::(\w+),", unit))
        self.assertEqual(MET & unreachable, set())
        self.assertEqual(MET | unreachable, sites)


if __name__ == "__main__":
    unittest.main()
