"""The minutes file on a disk that fills up, against a model that writes
every 128-byte hand-on of the stream on its own: the exit code, the failure
line and every byte of the file are those that model gives."""

import os
import resource
import subprocess
import unittest

from calls import Call, log_bytes, minutes_bytes, random_calls
from harness import BAD_RECORD, calls_on_file, dialogue, need, new_workdir, run_program, traced_run

DIALOGUE = dialogue()
BUFFER = 128
VALUE, BLANK, NUMBER, CLOSE = 0x00CE, 0x00E0, 0x00F2, 0x0119
BAD_FIELD = 0x006E


def statements(calls: list[Call]):
    """The write statements on the minutes file, in their order."""
    for call in calls:
        yield VALUE, str(call.minutes).encode()
        yield BLANK, b" "
        yield NUMBER, call.number[:10].encode("cp437") + b"\r\n"


def one_write_per_hand_on(calls: list[Call], limit: int, bad_record: bool):
    """(exit code, site, file) when every hand-on is its own write to a file
    that takes at most limit bytes."""
    written = 0
    buffered = b""
    for site, text in statements(calls):
        for byte in text:
            buffered += bytes([byte])
            if len(buffered) == BUFFER:
                if written + BUFFER > limit:
                    return 101, site, min(limit, written + BUFFER)
                written += BUFFER
                buffered = b""
    if bad_record:
        # The stop hands on what is left; a failure then is not reported.
        return 106, BAD_FIELD, min(limit, written + len(buffered))
    if written + len(buffered) > limit:
        return 101, CLOSE, limit
    return 0, None, written + len(buffered)


class WriteBehindModel(unittest.TestCase):
    """Runs held against the model, for the calls of the class."""
    calls: list[Call] = []

    def limits(self) -> list[int]:
        """Each side of the first 128-byte boundaries, which fall in values,
        blanks and numbers, and the last line, which only the close hands on."""
        total = len(minutes_bytes(self.calls))
        limits = {0, 1, total - 1, total, total + 5}
        for boundary in range(BUFFER, total - BUFFER, BUFFER):
            limits |= {boundary - 1, boundary, boundary + 1}
        return sorted(limits)

    def check(self, run, limit, bad_record):
        code, site, length = one_write_per_hand_on(self.calls, limit, bad_record)
        self.assertEqual(run.code, code, run.text[-200:])
        if site is not None:
            self.assertTrue(run.text.endswith(f"Runtime error {code:03} at 0002:{site:04X}.\r\n"),
                            run.text[-100:])
        self.assertEqual(run.minutes_file(), minutes_bytes(self.calls)[:length])


class WriteBehind(WriteBehindModel):
    calls = random_calls(60, seed=1)

    def test_the_statements_that_fill_the_buffer_are_of_every_kind(self):
        kinds, position = set(), 0
        for site, text in statements(self.calls):
            if position // BUFFER != (position + len(text)) // BUFFER:
                kinds.add(site)
            position += len(text)
        self.assertEqual(kinds, {VALUE, BLANK, NUMBER})

    def test_file_size_limits(self):
        for bad_record in (False, True):
            log = log_bytes(self.calls) + (BAD_RECORD if bad_record else b"")
            for limit in self.limits():
                with self.subTest(limit=limit, bad_record=bad_record):
                    run = run_program(DIALOGUE, log=log, preexec_fn=lambda: resource.setrlimit(
                        resource.RLIMIT_FSIZE, (limit, limit)))
                    self.check(run, limit, bad_record)


class SmallDisks(WriteBehindModel):
    """File systems of a few pages: a disk fills at a hand-on boundary."""
    calls = random_calls(1000, seed=12)

    def test_small_disks(self):
        if os.geteuid() != 0:
            self.skipTest("mounting a small file system needs root")
        need("mount", "umount")
        for pages in (1, 2, 3):
            for bad_record in (False, True):
                with self.subTest(pages=pages, bad_record=bad_record):
                    self.check_disk(pages * 4096, bad_record)

    def check_disk(self, size: int, bad_record: bool):
        workdir = new_workdir()
        disk = workdir / "disk"
        disk.mkdir()
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "tmpfs",
                                  str(disk)])
        if mounted.returncode != 0:
            self.skipTest("this machine cannot mount a file system")
        try:
            (workdir / "hivasok.txt").write_bytes(
                log_bytes(self.calls) + (BAD_RECORD if bad_record else b""))
            (disk / "hivasok.txt").symlink_to(workdir / "hivasok.txt")
            run = run_program(DIALOGUE, workdir=disk)
            self.check(run, size, bad_record)
        finally:
            subprocess.run(["umount", str(disk)])


class LargeBlocks(unittest.TestCase):
    """The minutes file reaches the system in blocks of 64 KiB, the last
    one shorter, and in nothing else."""

    def test_the_minutes_file_is_written_in_whole_blocks(self):
        need("strace")
        calls = random_calls(20_000, seed=21)
        workdir = new_workdir()
        (workdir / "hivasok.txt").write_bytes(log_bytes(calls))
        run, trace = traced_run(DIALOGUE, workdir, "write", "openat")
        self.assertEqual(run.code, 0)
        size = len(minutes_bytes(calls))
        self.assertEqual(run.minutes_file(), minutes_bytes(calls))
        writes = calls_on_file(trace, "write", "percek.txt")
        self.assertEqual(len(writes), -(-size // 65536), (size, writes))


if __name__ == "__main__":
    unittest.main()
