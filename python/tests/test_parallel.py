"""The ordered map over worker processes behind ``batch --jobs``."""

from __future__ import annotations

import os
import threading

import pytest

from lectern._parallel import OrderedMap


def square(n: int) -> int:
    return n * n


def fails_at_37(n: int) -> int:
    if n == 37:
        raise ValueError("thirty-seven")
    return n


def dies_at_5(n: int) -> int:
    if n == 5:
        os._exit(3)
    return n


def unpicklable_failure(n: int) -> int:
    if n == 2:
        e = ValueError("held")
        e.lock = threading.Lock()  # type: ignore[attr-defined]
        raise e
    return n


# Among them items all handed out before the workers are made (count <=
# ahead), and more workers than items.
@pytest.mark.parametrize("jobs, ahead, count", [(1, 0, 50), (2, 1, 300), (4, 32, 300),
                                                (8, 8, 8), (4, 100, 30), (7, 8, 5),
                                                (3, 8, 1), (3, 8, 0)])
def test_results_in_order(jobs: int, ahead: int, count: int) -> None:
    with OrderedMap(square, range(count), jobs, ahead) as made:
        assert list(made) == [n * n for n in range(count)]


@pytest.mark.parametrize("function, error, message", [
    (fails_at_37, ValueError, "thirty-seven"),
    (unpicklable_failure, RuntimeError, "ValueError: held"),
    (dies_at_5, RuntimeError, "ended unexpectedly"),
])
def test_a_failure_is_raised_at_its_item(function: object, error: type[Exception],
                                         message: str) -> None:
    got = []
    with OrderedMap(function, range(100), 4, 8) as made:  # type: ignore[arg-type]
        with pytest.raises(error, match=message):
            for result in made:
                got.append(result)
    assert got == list(range(len(got))) and len(got) <= 37


def big(n: int) -> bytes:
    return bytes([n % 251]) * (100_000 + n)


@pytest.mark.parametrize("room", [0, 150_000, 1 << 30])
def test_results_held_back_past_the_room(room: int) -> None:
    # However little room there is for results held back, the next one is
    # always handed out.
    with OrderedMap(big, range(60), 4, 16, room) as made:
        assert list(made) == [big(n) for n in range(60)]


def test_closing_early_ends_the_workers() -> None:
    made = OrderedMap(square, range(10_000), 4, 8)
    pids = list(made._workers.values())
    assert [next(made) for _ in range(3)] == [0, 1, 4]
    made.close()
    made.close()
    assert not [p for p in pids if os.path.exists(f"/proc/{p}")]
    with pytest.raises(StopIteration):
        next(made)
