"""An ordered map over forked worker processes (internal): how the batch
command's ``--jobs`` runs Python in parallel, which threads under the
interpreter lock cannot.

The parent hands out item numbers through one pipe that all workers read
(8 bytes each, so that every read takes one whole number), and keeps at
most ``ahead`` numbers handed out beyond the first result not yet given
back, fewer when the results held back grow large; each worker sends its
results, pickled, through a pipe of its own.
The parent's work per item is a few system calls, so that it does not
cap the workers.
"""

from __future__ import annotations

import fcntl
import os
import pickle
import select
import selectors
import signal
import struct
from typing import Callable, Generator, Iterable, Iterator, Sequence, TypeVar

T = TypeVar("T")
Item = TypeVar("Item")

_NUMBER = struct.Struct("<q")
_HEADER = struct.Struct("<qQ")  # the item's number (-1: the worker is done), the result's size
_PIPE_ROOM = 1 << 20  # Linux's default limit for a pipe, /proc/sys/fs/pipe-max-size


class OrderedMap(Iterator[T]):
    """``function`` of each of ``items``, in order, computed by ``jobs``
    processes forked when this is made (``items`` is then taken as a list
    first), with at most ``ahead`` items in flight and no more handed out
    while the results held back for an earlier one take ``room`` bytes;
    with one job, in this process as the results are taken.

    Since the processes are forked, ``function`` and ``items`` need not
    pickle; the results must. An exception of ``function`` is raised here,
    at its item. Make it where no other thread of this process may hold a
    lock. `close` (or the end of a ``with`` block) ends the workers.
    """

    def __init__(self, function: Callable[[Item], T], items: Iterable[Item], jobs: int,
                 ahead: int, room: int = 64 << 20) -> None:
        self._workers: dict[int, int] = {}  # result pipe -> process id
        self._tasks: _Tasks | None = None
        if jobs > 1 and not isinstance(items, Sequence):
            items = list(items)
        if jobs <= 1 or len(items) <= 1:  # type: ignore[arg-type]
            self._results: Iterator[T] = map(function, items)
            return
        assert isinstance(items, Sequence)
        jobs = min(jobs, len(items))
        tasks_read, tasks_write = os.pipe()
        self._tasks = _Tasks(tasks_write, len(items))
        del tasks_write  # closed by self._tasks once every number is out
        # Handed out before the forks, so that the first workers start while
        # the others are made; all of them fit in the pipe at once.
        self._tasks.hand(min(max(ahead, jobs), 4096))
        try:
            for _ in range(jobs):
                results_read, results_write = os.pipe()
                _widen(results_write)
                pid = os.fork()
                if pid == 0:
                    _worker(function, items, tasks_read, results_write,
                            [self._tasks.fd, results_read, *self._workers])
                os.close(results_write)
                self._workers[results_read] = pid
        except BaseException:
            self.close()
            raise
        finally:
            os.close(tasks_read)
        self._results = _collect(len(items), self._tasks, list(self._workers), room)

    def __next__(self) -> T:
        return next(self._results)

    def __enter__(self) -> OrderedMap[T]:
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()

    def close(self) -> None:
        """End the workers; closing again does nothing."""
        results = getattr(self, "_results", None)
        if isinstance(results, Generator):
            results.close()
        if self._tasks is not None:
            self._tasks.close()
        workers, self._workers = self._workers, {}
        # All are told first, so that they end side by side.
        for pid in workers.values():
            _kill(pid)
        for fd, pid in workers.items():
            os.close(fd)
            os.waitpid(pid, 0)

    def __del__(self) -> None:
        if self._workers:
            self.close()


class _Tasks:
    """The numbers of the items, handed out in order through a pipe that
    is closed after the last, so that the workers then see its end."""

    def __init__(self, fd: int, count: int) -> None:
        self.fd, self.count, self.handed = fd, count, 0

    def hand(self, n: int) -> None:
        """Hand out the next ``n`` numbers (fewer past the last)."""
        end = min(self.handed + n, self.count)
        while self.fd >= 0 and self.handed < end:
            # A write of at most PIPE_BUF bytes lands whole, so the pipe
            # always holds whole numbers for the readers.
            numbers = range(self.handed, min(end, self.handed + select.PIPE_BUF // _NUMBER.size))
            os.write(self.fd, b"".join(_NUMBER.pack(i) for i in numbers))
            self.handed = numbers.stop
        if self.handed == self.count:
            self.close()

    def close(self) -> None:
        if self.fd >= 0:
            os.close(self.fd)
            self.fd = -1


def _collect(count: int, tasks: _Tasks, workers: list[int],
             room: int) -> Generator[T, None, None]:
    """The results in order. A number is handed out for each result given
    back, but none while the results held here, waiting for one before
    them, take ``room`` bytes or more (as pickled); the first result not
    yet given back is always handed out, so the wait ends."""
    waiting = selectors.DefaultSelector()
    for fd in workers:
        waiting.register(fd, selectors.EVENT_READ)
    held: dict[int, tuple[T, int]] = {}
    held_bytes = owed = 0
    with waiting:
        for number in range(count):
            while number not in held:
                if not waiting.get_map():
                    raise RuntimeError("lectern: the worker processes ended before the work was done")
                for key, _ in waiting.select():
                    done, result, size = _receive(key.fd)
                    if done < 0:
                        waiting.unregister(key.fd)
                    else:
                        held[done] = result, size  # type: ignore[assignment]
                        held_bytes += size
            result, size = held.pop(number)
            held_bytes -= size
            owed += 1
            if held_bytes < room or tasks.handed <= number + 1:
                tasks.hand(owed)
                owed = 0
            yield result


def _receive(fd: int) -> tuple[int, object, int]:
    """The next message of a worker: (number, result, its pickled size),
    or (-1, None, 0) when it is done. Raises the worker's exception, and
    RuntimeError for a worker that ended without saying it was done."""
    header = _read(fd, _HEADER.size)
    if len(header) < _HEADER.size:
        raise RuntimeError("lectern: a worker process ended unexpectedly")
    number, size = _HEADER.unpack(header)
    if number < 0:
        return -1, None, 0
    ok, value = pickle.loads(_read(fd, size))
    if not ok:
        raise value
    return number, value, size


def _read(fd: int, size: int) -> bytes:
    parts = []
    while size:
        part = os.read(fd, size)
        if not part:
            break
        parts.append(part)
        size -= len(part)
    return b"".join(parts)


def _write(fd: int, data: bytes) -> None:
    view = memoryview(data)
    while view:
        view = view[os.write(fd, view):]


def _worker(function: Callable[[Item], T], items: Sequence[Item], tasks: int, results: int,
            others: list[int]) -> None:
    """The life of a forked worker: never returns."""
    status = 0
    try:
        signal.signal(signal.SIGINT, signal.SIG_IGN)  # Ctrl-C is the parent's to handle
        for fd in others:
            if fd >= 0:  # the numbers' pipe is closed once all are handed out
                os.close(fd)
        # The output stays the parent's alone, so that its reader sees its end.
        devnull = os.open(os.devnull, os.O_RDWR)
        os.dup2(devnull, 0)
        os.dup2(devnull, 1)
        while True:
            task = _read(tasks, _NUMBER.size)
            if len(task) < _NUMBER.size:
                break
            number, = _NUMBER.unpack(task)
            try:
                payload = pickle.dumps((True, function(items[number])), pickle.HIGHEST_PROTOCOL)
            except Exception as e:  # raised in the parent, at its item
                payload = pickle.dumps((False, _picklable(e)), pickle.HIGHEST_PROTOCOL)
            _write(results, _HEADER.pack(number, len(payload)) + payload)
        _write(results, _HEADER.pack(-1, 0))
    except BaseException:  # the parent has gone, or is ending the workers
        status = 1
    finally:
        os._exit(status)


def _picklable(e: Exception) -> Exception:
    try:
        pickle.dumps(e)
    except Exception:
        return RuntimeError(f"{type(e).__name__}: {e}")
    return e


def _widen(fd: int) -> None:
    """Give a worker's pipe room for a few records, so that the worker goes
    on to its next item instead of waiting for the parent to read (the
    default 64 KiB holds less than the text of a long document)."""
    try:
        fcntl.fcntl(fd, fcntl.F_SETPIPE_SZ, _PIPE_ROOM)
    except OSError:  # more than the system lets a pipe have: keep the default
        pass


def _kill(pid: int) -> None:
    try:
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
