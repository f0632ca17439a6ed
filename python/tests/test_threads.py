"""Calls from many threads at once give what the same calls give one by one.

This relies on the library's per-thread state (last error, result, search
answer): without it the threads overwrite each other's results, and may
bring the process down, so the threads run in a process of their own.
"""

from __future__ import annotations

import random
import subprocess
import sys
import threading
from pathlib import Path
from typing import Any, Callable

import lectern
from conftest import FILES, SAMPLE, package_env

THREADS = 16
CALLS_PER_THREAD = 200


def outcome(call: Callable[[], Any]) -> tuple[str, Any]:
    try:
        return "ok", call()
    except lectern.LecternError as e:
        return "error", (str(e), e.function)


def calls_of(path: Path) -> list[tuple[str, Callable[[], Any]]]:
    """Every kind of call on ``path``, by the path and by the content."""
    content = path.read_bytes() if path.exists() else b""
    return [
        (f"page_count {path}", lambda: lectern.page_count(path)),
        (f"text {path}", lambda: lectern.text(path)),
        (f"page_text 1 {path}", lambda: lectern.page_text(path, 1)),
        (f"page_text 2 {path}", lambda: lectern.page_text(path, 2)),
        (f"pages {path}", lambda: list(lectern.pages(path))),
        (f"search {path}", lambda: lectern.search(path, "page")),
        (f"text of bytes {path}", lambda: lectern.text(content)),
        (f"search of bytes {path}", lambda: lectern.search(content, "the")),
    ]


def test_sixteen_threads_give_the_serial_results() -> None:
    child = subprocess.run([sys.executable, __file__], env=package_env(),
                           capture_output=True, text=True, check=False, timeout=300)
    assert child.returncode == 0 and child.stdout == "0 mismatches\n", (
        f"exit status {child.returncode}\n{child.stdout}{child.stderr[-3000:]}")


def mismatches() -> list[str]:
    """Run the calls serially, then from the threads; list the differences."""
    calls = [c for path in FILES for c in calls_of(path)]
    # The same file from many threads at once, often.
    calls += calls_of(SAMPLE) * 8
    expected = {name: outcome(call) for name, call in calls}
    found: list[str] = []
    start = threading.Barrier(THREADS)

    def worker(seed: int) -> None:
        chosen = random.Random(seed).choices(calls, k=CALLS_PER_THREAD)
        start.wait()
        for name, call in chosen:
            try:
                got = outcome(call)
            except Exception as e:  # such as a text that is not UTF-8
                got = ("raised", repr(e))
            if got != expected[name]:
                found.append(f"{name}: {got!r:.200} != {expected[name]!r:.200}")

    threads = [threading.Thread(target=worker, args=(seed,)) for seed in range(THREADS)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return found


if __name__ == "__main__":
    differences = mismatches()
    print(f"{len(differences)} mismatches")
    for line in differences[:20]:
        print(line)
    sys.exit(1 if differences else 0)
