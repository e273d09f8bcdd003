"""An independent model of the billing rules, for building call logs and
the files and figures the program must make from them."""

import random
from dataclasses import dataclass


@dataclass(frozen=True)
class Call:
    start: tuple[int, int, int]
    finish: tuple[int, int, int]
    number: str

    @property
    def minutes(self) -> int:
        seconds = lambda t: t[0] * 3600 + t[1] * 60 + t[2]
        duration = (seconds(self.finish) - seconds(self.start)) % 86400
        return -(-duration // 60)

    @property
    def peak(self) -> bool:
        h, m, s = self.start
        return 7 * 3600 <= h * 3600 + m * 60 + s <= 18 * 3600

    @property
    def mobile(self) -> bool:
        return self.number[:2] in ("39", "41", "71")


def log_bytes(calls: list[Call], end: str = "\r\n") -> bytes:
    lines = []
    for call in calls:
        lines.append(" ".join(str(v) for v in call.start + call.finish))
        lines.append(call.number)
    return "".join(line + end for line in lines).encode("cp437")


def minutes_bytes(calls: list[Call]) -> bytes:
    return "".join(f"{c.minutes} {c.number[:10]}\r\n" for c in calls).encode("cp437")


def random_calls(count: int, seed: int = 1) -> list[Call]:
    rng = random.Random(seed)
    prefixes = ["39", "41", "71", "06", "40", "70", "01"]
    calls = []
    for _ in range(count):
        start = (rng.randrange(24), rng.randrange(60), rng.randrange(60))
        finish = (rng.randrange(24), rng.randrange(60), rng.randrange(60))
        if rng.random() < 0.8:  # mostly short calls the same day
            total = (start[0] * 3600 + start[1] * 60 + start[2] + rng.randrange(3600)) % 86400
            finish = (total // 3600, total // 60 % 60, total % 60)
        digits = "".join(str(rng.randrange(10)) for _ in range(8))
        calls.append(Call(start, finish, rng.choice(prefixes) + digits))
    return calls
