"""The progress bar of the batch command (internal): tqdm when it is
installed, otherwise a small one of its own."""

from __future__ import annotations

import shutil
import time
from typing import Protocol, TextIO


class Bar(Protocol):
    """What the batch command needs of a progress bar."""

    def update(self, n: int = 1) -> object: ...

    def close(self) -> None: ...


class NoBar:
    """A progress bar that shows nothing."""

    def update(self, n: int = 1) -> None:
        pass

    def close(self) -> None:
        pass


class TextBar:
    """A one-line progress bar: ``[#####     ]  120/400 files  30%  52.1 files/s``.

    It redraws at most ten times a second, and clears its line when closed.
    """

    def __init__(self, total: int, stream: TextIO, interval: float = 0.1) -> None:
        self.total = total
        self.done = 0
        self.stream = stream
        self.interval = interval
        self.started = time.monotonic()
        self.drawn = float("-inf")
        self._draw(time.monotonic())

    def update(self, n: int = 1) -> None:
        self.done += n
        now = time.monotonic()
        if now - self.drawn >= self.interval or self.done == self.total:
            self._draw(now)

    def close(self) -> None:
        self.stream.write("\r\033[K")
        self.stream.flush()

    def _draw(self, now: float) -> None:
        self.drawn = now
        fraction = self.done / self.total if self.total else 1.0
        rate = self.done / max(now - self.started, 1e-9)
        counts = f" {self.done}/{self.total} files {fraction:4.0%} {rate:6.1f} files/s"
        width = max(shutil.get_terminal_size().columns - len(counts) - 3, 10)
        filled = int(width * fraction)
        self.stream.write(f"\r[{'#' * filled}{' ' * (width - filled)}]{counts}")
        self.stream.flush()


def bar(total: int, stream: TextIO, enabled: bool) -> Bar:
    """A progress bar over ``total`` files on ``stream``, or one that shows
    nothing when not ``enabled``."""
    if not enabled:
        return NoBar()
    try:
        from tqdm import tqdm
    except ImportError:
        return TextBar(total, stream)
    bar: Bar = tqdm(total=total, unit="file", file=stream, leave=False, dynamic_ncols=True)
    return bar
