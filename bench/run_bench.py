"""The program against the plain tools a user would reach for, on generated
call logs: median wall time, peak memory, records per second, and the
program's time as a ratio to each of the others. Run by `make bench`."""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

BUILD = Path(sys.argv[1]).resolve()
ROOT = Path(__file__).resolve().parents[1]
PROGRAM = BUILD / "src" / "telefonszamla"
MAKE_LOG = BUILD / "src" / "make_call_log"
MICRO = BUILD / "bench" / "six_byte_real_bench"
AWK = ROOT / "tools" / "call_log.awk"
ANSWERS = b"0612345678\n10\n0\n0\n10\n1\n1\n\n"
RUNS = 7


def timed(command, cwd, stdin=None, stdout=subprocess.DEVNULL):
    """Wall seconds and peak resident kilobytes of one run."""
    started = time.perf_counter()
    process = subprocess.Popen(command, cwd=cwd, stdin=subprocess.PIPE, stdout=stdout,
                               stderr=subprocess.DEVNULL)
    process.stdin.write(stdin or b"")
    process.stdin.close()
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - started
    if os.waitstatus_to_exitcode(status) != 0:
        raise RuntimeError(f"{command} failed")
    return elapsed, usage.ru_maxrss


def median_of(command, cwd, stdin=None, stdout=subprocess.DEVNULL):
    runs = [timed(command, cwd, stdin, stdout) for _ in range(RUNS)]
    return statistics.median(r[0] for r in runs), max(r[1] for r in runs)


def micro_benchmarks():
    out = subprocess.run([str(MICRO), "--benchmark_min_time=0.2", "--benchmark_format=csv"],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True).stdout
    print("Six-byte operations (ns per call):")
    for line in out.decode().splitlines()[1:]:
        fields = line.split(",")
        print(f"  {fields[0].strip(chr(34)):<22} {float(fields[3]):8.1f}")
    print()


def main():
    micro_benchmarks()
    work = Path(tempfile.mkdtemp(prefix="telefonszamla-bench-"))
    try:
        empty = work / "empty"
        empty.mkdir()
        (empty / "hivasok.txt").write_bytes(b"")
        seconds, _ = median_of([str(PROGRAM)], empty, ANSWERS)
        print(f"Empty log, start to exit: {seconds * 1000:.2f} ms\n")

        header = (f"{'records':>9} {'program s':>10} {'MB':>6} {'rec/s':>11} "
                  f"{'mawk s':>8} {'x mawk':>7} {'wc -l s':>8} {'x wc':>6} {'cat s':>7} {'x cat':>6}")
        print(header)
        previous = None
        for records in (10_000, 100_000, 1_000_000):
            folder = work / str(records)
            folder.mkdir()
            with open(folder / "hivasok.txt", "wb") as log:
                subprocess.run([str(MAKE_LOG), str(records)], stdout=log, check=True)
            program, memory = median_of([str(PROGRAM)], folder, ANSWERS)
            awk, _ = median_of(["mawk", "-f", str(AWK), "hivasok.txt"], folder)
            count, _ = median_of(["wc", "-l", "hivasok.txt"], folder)
            with open(folder / "copy.txt", "wb") as copy:
                cat, _ = median_of(["cat", "hivasok.txt"], folder, stdout=copy)
            print(f"{records:>9} {program:>10.4f} {memory / 1024:>6.1f} {records / program:>11.0f} "
                  f"{awk:>8.4f} {program / awk:>7.3f} {count:>8.4f} {program / count:>6.1f} "
                  f"{cat:>7.4f} {program / cat:>6.1f}")
            if previous is not None:
                growth = program / previous
            previous = program
        print(f"\n1,000,000 against 100,000 records: {growth:.1f} times the time")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
