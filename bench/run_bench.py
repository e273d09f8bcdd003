"""The program on generated call logs against its floor, a one-pass program
written apart from it that writes the same percek.txt and prints the
summary with nothing else (bench/one_pass.cpp), against its I/O floor (the
log read and a file of percek.txt's length written, nothing else:
bench/io_floor.cpp) and against the plain tools a user would reach for:
median wall time, the program's own peak memory, records per second, and
the program's time as a ratio to each of the others. The program and the
two floors run in turn, so each ratio is of runs side by side: its median,
and in brackets its least and its largest. Then the goals, each with its
figure. Everything runs on one core, the same for all. Run by `make bench`."""

import fcntl
import os
import pty
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time
from pathlib import Path

BUILD = Path(sys.argv[1]).resolve()
ROOT = Path(__file__).resolve().parents[1]
PROGRAM = BUILD / "src" / "telefonszamla"
MAKE_LOG = BUILD / "tools" / "make_call_log"
MEASURE = BUILD / "tools" / "measure_run"
MICRO = BUILD / "bench" / "six_byte_real_bench"
FLOOR = BUILD / "bench" / "one_pass"
IO_FLOOR = BUILD / "bench" / "io_floor"
AWK = ROOT / "tools" / "call_log.awk"
ANSWERS = b"0612345678\n10\n0\n0\n10\n1\n1\n\n"
RUNS = 7


def measured(command, cwd, stdin="/dev/null", stdout="/dev/null"):
    """Wall seconds, the command's own peak resident kilobytes and its
    processor seconds (user and system), one run."""
    out = subprocess.run([str(MEASURE), str(stdin), str(stdout), *map(str, command)], cwd=cwd,
                         stdout=subprocess.PIPE, check=True).stdout.split()
    return float(out[0]), int(out[1]), float(out[2])


def median_of(command, cwd, runs=RUNS, **files):
    results = [measured(command, cwd, **files) for _ in range(runs)]
    return statistics.median(r[0] for r in results), max(r[1] for r in results)


class Paired:
    """The program, its floor and its I/O floor run in turn, a round at a
    time, so that each ratio is of runs made side by side."""

    def __init__(self, folder, answers, length, runs):
        self.program, self.floor, self.io = [], [], []
        for _ in range(runs):
            self.program.append(measured([PROGRAM], folder, stdin=answers))
            self.floor.append(measured([FLOOR], folder))
            self.io.append(measured([IO_FLOOR, length], folder))

    @staticmethod
    def ratios(a, b, field):
        return [x[field] / y[field] for x, y in zip(a, b)]

    def wall(self):
        return statistics.median(r[0] for r in self.program)

    def memory(self):
        return max(r[1] for r in self.program)

    @staticmethod
    def spread(ratios):
        return f"{statistics.median(ratios):.2f} ({min(ratios):.2f}-{max(ratios):.2f})"


def micro_benchmarks():
    out = subprocess.run([str(MICRO), "--benchmark_min_time=0.2", "--benchmark_format=csv"],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True).stdout
    print("Six-byte operations (ns per call):")
    for line in out.decode().splitlines()[1:]:
        fields = line.split(",")
        print(f"  {fields[0].strip(chr(34)):<22} {float(fields[3]):8.1f}")
    print()


def make_log(folder: Path, records: int) -> None:
    folder.mkdir()
    with open(folder / "hivasok.txt", "wb") as log:
        subprocess.run([str(MAKE_LOG), str(records)], stdout=log, check=True)


def echo_of_one_character(work: Path) -> list[int]:
    """The sizes of the writes that echo one typed character, in a terminal."""
    folder = work / "echo"
    folder.mkdir()
    (folder / "hivasok.txt").write_bytes(b"")
    trace = folder / "trace.txt"
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    process = subprocess.Popen(["strace", "-qq", "-o", str(trace), "-e", "trace=read,write",
                                str(PROGRAM)], cwd=folder, stdin=slave, stdout=slave,
                               stderr=subprocess.DEVNULL, start_new_session=True)
    os.close(slave)
    shown = b""
    while b"mot!:" not in shown:
        shown += os.read(master, 4096)
    time.sleep(0.3)
    os.write(master, b"7")
    time.sleep(0.3)
    process.kill()
    process.wait()
    os.close(master)
    lines = trace.read_text().splitlines()
    typed = max(i for i, line in enumerate(lines) if line.startswith('read(0, "7"'))
    return [int(line.rsplit("=", 1)[1]) for line in lines[typed + 1:] if line.startswith("write(1,")]


def minutes_file_length(folder: Path, answers: Path) -> int | None:
    """The length of the program's percek.txt, when the floor writes the same
    file; None when it writes another."""
    subprocess.run([str(PROGRAM)], cwd=folder, stdin=open(answers, "rb"),
                   stdout=subprocess.DEVNULL, check=True)
    program = (folder / "percek.txt").read_bytes()
    subprocess.run([str(FLOOR)], cwd=folder, stdout=subprocess.DEVNULL, check=True)
    return len(program) if program == (folder / "percek.txt").read_bytes() else None


def main():
    sys.stdout.reconfigure(line_buffering=True)
    # One core for every command, so that the ratios compare like with like.
    core = max(os.sched_getaffinity(0))
    os.sched_setaffinity(0, {core})
    print(f"Pinned to core {core}.\n")
    micro_benchmarks()
    work = Path(tempfile.mkdtemp(prefix="telefonszamla-bench-"))
    answers = work / "answers.txt"
    answers.write_bytes(ANSWERS)
    goals = []
    try:
        empty = work / "empty"
        make_log(empty, 0)
        pairs = [(measured([PROGRAM], empty, stdin=answers)[0], measured(["/bin/true"], empty)[0])
                 for _ in range(31)]
        program_empty = statistics.median(p for p, _ in pairs)
        true = statistics.median(t for _, t in pairs)
        _, empty_memory, _ = measured([PROGRAM], empty, stdin=answers)
        print(f"Empty log, start to exit: {program_empty * 1000:.2f} ms, /bin/true "
              f"{true * 1000:.2f} ms; peak {empty_memory / 1024:.1f} MB\n")
        goals.append(("empty log, x /bin/true", program_empty / true, 1.1))

        header = (f"{'records':>9} {'program s':>10} {'MB':>6} {'rec/s':>11} "
                  f"{'x floor':>17} {'x I/O':>17} {'CPU x I/O':>17} {'mawk s':>8} {'x mawk':>7} "
                  f"{'cat s':>7} {'x cat':>6}")
        print(header)
        times = {}
        for records in (10_000, 100_000, 1_000_000, 10_000_000):
            folder = work / str(records)
            make_log(folder, records)
            runs = RUNS if records < 10_000_000 else 5
            length = minutes_file_length(folder, answers)
            if length is None:
                raise SystemExit(f"the floor writes another percek.txt for {records} records")
            paired = Paired(folder, answers, length, runs)
            program = paired.wall()
            memory = paired.memory()
            times[records] = program
            by_floor = Paired.ratios(paired.program, paired.floor, 0)
            by_io = Paired.ratios(paired.program, paired.io, 0)
            cpu_by_io = Paired.ratios(paired.program, paired.io, 2)
            row = f"{records:>9} {program:>10.4f} {memory / 1024:>6.1f} {records / program:>11.0f} " \
                  f"{Paired.spread(by_floor):>17} {Paired.spread(by_io):>17} " \
                  f"{Paired.spread(cpu_by_io):>17}"
            if records < 10_000_000:
                awk, _ = median_of(["mawk", "-f", AWK, "hivasok.txt"], folder)
                cat, _ = median_of(["cat", "hivasok.txt"], folder, stdout=folder / "copy.txt")
                row += f" {awk:>8.4f} {program / awk:>7.3f} {cat:>7.4f} {program / cat:>6.1f}"
            if records == 1_000_000:
                goals.append(("1,000,000 records, x the I/O floor (wall)",
                              statistics.median(by_io), 1.8))
            if records == 10_000_000:
                goals.append(("10,000,000 records, x the I/O floor (wall)",
                              statistics.median(by_io), 1.6))
                goals.append(("10,000,000 records, x the I/O floor (CPU)",
                              statistics.median(cpu_by_io), 2.0))
                goals.append(("10,000,000 records, peak MB", memory / 1024, 3.0))
            print(row)
            shutil.rmtree(folder)
        goals.append(("10,000,000 against 1,000,000 records, x the time",
                      times[10_000_000] / times[1_000_000], 10.5))

        if shutil.which("strace"):
            writes = echo_of_one_character(work)
            print(f"\nOne typed character: {len(writes)} write(s) of {writes} bytes")
            goals.append(("one typed character, writes", len(writes), 1))
            goals.append(("one typed character, bytes", sum(writes), 16))

        print("\nGoals (figure, at most):")
        for name, figure, limit in goals:
            verdict = "met" if figure <= limit else "NOT met"
            print(f"  {name:<58} {figure:8.3f} {limit:6.2f}  {verdict}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
