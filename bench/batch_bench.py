#!/usr/bin/python3
"""Documents per second of batch extraction: the JSON lines of
``python3 -m lectern batch --jobs N`` (N = 1, 2, 4, 8 and the number of
CPUs: one process, or N worker processes) and Dask LocalClusters of 1, 2
and 4 worker processes, over a folder of generated and real-producer PDFs.
Beside them, the library's own calls shared out among as many threads, with
no Python work: how far the machine lets the work spread at the time.

    PYTHONPATH=python /usr/bin/python3 bench/batch_bench.py [--files 300] [--rounds 3] [--folder DIR]

(Debian's python3, which sees python3-dask and python3-distributed.)

Each figure is the best of the rounds, after one warm-up round; the
folder is read from the page cache. The times include starting the worker
processes, as a command does; "start" shows that part alone. Every job
count runs in a process of its own, so that one that fails is reported and
the others still run.
"""

from __future__ import annotations

import argparse
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time
import zlib
from pathlib import Path
from typing import Callable, Iterable

ROOT = Path(__file__).resolve().parents[1]
WORDS = ("lectern reads portable document files and gives back their text as UTF-8 "
         "with spaces and line breaks placed from the glyph positions of each page").split()


def generated_pdf(pages: int, lines: int, rng: random.Random) -> bytes:
    """A PDF of ``pages`` pages of ``lines`` lines of Helvetica text each,
    the content streams compressed with Flate."""
    objects: list[bytes] = []

    def add(body: bytes) -> int:
        objects.append(body)
        return len(objects)

    catalog = add(b"")  # filled in below
    tree = add(b"")
    font = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")
    kids = []
    for _ in range(pages):
        text = [b"BT /F1 11 Tf 14 TL 72 760 Td"]
        for _ in range(lines):
            line = " ".join(rng.choice(WORDS) for _ in range(rng.randint(6, 12)))
            text.append(b"(" + line.encode("ascii") + b") '")
        text.append(b"ET")
        stream = zlib.compress(b"\n".join(text))
        content = add(b"<< /Length %d /Filter /FlateDecode >>\nstream\n" % len(stream)
                      + stream + b"\nendstream")
        kids.append(add(b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] "
                        b"/Resources << /Font << /F1 %d 0 R >> >> /Contents %d 0 R >>"
                        % (tree, font, content)))
    objects[catalog - 1] = b"<< /Type /Catalog /Pages %d 0 R >>" % tree
    objects[tree - 1] = (b"<< /Type /Pages /Count %d /Kids [" % pages
                         + b" ".join(b"%d 0 R" % k for k in kids) + b"] >>")

    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % o for o in offsets)
    out += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1, catalog, xref)
    return bytes(out)


def make_folder(top: Path, files: int) -> None:
    """``files`` PDFs: a fifth copies of the real-producer fixtures and the
    sample, the rest generated with 1 to 40 pages."""
    rng = random.Random(1)
    real = sorted((ROOT / "tests" / "fixtures").glob("*.pdf")) + [ROOT / "samples" / "lectern-sample.pdf"]
    real = [p for p in real if "aes" not in p.name and "rc4" not in p.name]
    for n in range(files):
        target = top / f"d{n % 10}" / f"{n:05d}.pdf"
        target.parent.mkdir(parents=True, exist_ok=True)
        if n % 5 == 0:
            shutil.copy(real[(n // 5) % len(real)], target)
        else:
            target.write_bytes(generated_pdf(rng.randint(1, 40), rng.randint(20, 45), rng))


def timed(run: Callable[[], tuple[int, int]], rounds: int) -> tuple[float, int, int]:
    """Best time of ``rounds`` runs after a warm-up; the files and pages."""
    files, pages = run()
    best = float("inf")
    for _ in range(rounds):
        started = time.perf_counter()
        run()
        best = min(best, time.perf_counter() - started)
    return best, files, pages


def count(records: Iterable[dict[str, object]]) -> tuple[int, int]:
    """The number of records, and the pages they hold."""
    files = pages = 0
    for r in records:
        files += 1
        pages += int(r["pages"] or 0)  # type: ignore[call-overload]
    return files, pages


def jobs_child(folder: str, jobs: int, rounds: int) -> None:
    from lectern import _batch

    items = _batch.find_pdfs([folder])
    starts = []

    def run() -> tuple[int, int]:
        files = pages = 0
        started = time.perf_counter()
        with _batch.lines(items, jobs=jobs) as made:
            starts.append(time.perf_counter() - started)
            for _, n in made:
                files += 1
                pages += n or 0
        return files, pages

    print(json.dumps([*timed(run, rounds), min(starts)]))


def library_child(folder: str, threads: int, rounds: int) -> None:
    """The library's calls alone, shared out among threads that hold no
    interpreter lock while they run: what the machine gives at the time."""
    import ctypes
    import threading

    import lectern
    from lectern import _batch

    lib = ctypes.CDLL(lectern.library_path)
    lib.lectern_page_count.argtypes = [ctypes.c_char_p]
    lib.lectern_extract_all.argtypes = [ctypes.c_char_p]
    lib.lectern_extract_all.restype = ctypes.c_void_p
    paths = [os.fsencode(p) for p in _batch.find_pdfs([folder])]

    def run() -> tuple[int, int]:
        counts = [0] * len(paths)

        def share(k: int) -> None:
            for i in range(k, len(paths), threads):
                counts[i] = max(lib.lectern_page_count(paths[i]), 0)
                lib.lectern_extract_all(paths[i])

        pool = [threading.Thread(target=share, args=(k,)) for k in range(threads)]
        for t in pool:
            t.start()
        for t in pool:
            t.join()
        return len(paths), sum(counts)

    print(json.dumps(timed(run, rounds)))


def jobs(folder: Path, n: int, rounds: int, which: str = "--jobs-child") -> tuple[float, ...] | str:
    child = subprocess.run([sys.executable, __file__, which, str(n), "--rounds",
                            str(rounds), str(folder)], capture_output=True, text=True, check=False)
    if child.returncode != 0:
        last = (child.stderr.strip().splitlines() or ["?"])[-1]
        return f"failed (exit status {child.returncode}: {last})"
    return tuple(json.loads(child.stdout))


def cluster(folder: Path, workers: int, rounds: int) -> tuple[float, int, int]:
    import logging

    import distributed

    import lectern.dask

    from lectern import _batch

    items = _batch.find_pdfs([folder])
    rounds_run = 0

    def run() -> tuple[int, int]:
        # Each round's bag lists the files from another start, so that its
        # tasks differ from those of the rounds before and are computed anew.
        nonlocal rounds_run
        rounds_run += 1
        shift = rounds_run % len(items)
        bag = lectern.dask.read_pdfs(items[shift:] + items[:shift])
        return count(client.compute(bag).result())

    with distributed.LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                                  dashboard_address=":0", silence_logs=logging.ERROR) as c, \
            distributed.Client(c) as client:
        return timed(run, rounds)


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--files", type=int, default=300)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--jobs-child", type=int, help=argparse.SUPPRESS)
    parser.add_argument("--library-child", type=int, help=argparse.SUPPRESS)
    parser.add_argument("--folder", help="use the PDFs of this folder instead of generated ones")
    parser.add_argument("folder_of_child", nargs="?", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.jobs_child:
        jobs_child(args.folder_of_child, args.jobs_child, args.rounds)
        return
    if args.library_child:
        library_child(args.folder_of_child, args.library_child, args.rounds)
        return

    with tempfile.TemporaryDirectory(prefix="lectern-bench-") as scratch:
        folder = Path(args.folder or scratch)
        if not args.folder:
            make_folder(folder, args.files)
        pdfs = list(folder.rglob("*.pdf"))
        size = sum(p.stat().st_size for p in pdfs)
        cpus = len(os.sched_getaffinity(0))
        print(f"{len(pdfs)} files, {size / 1e6:.1f} MB, {cpus} CPUs; best of {args.rounds}")
        print(f"{'configuration':<22} {'seconds':>8} {'docs/s':>8} {'pages/s':>9} {'speed-up':>8}"
              f" {'start':>8}")
        for option, label in (("--jobs-child", "--jobs {}"), ("--library-child", "library, {} threads")):
            one = None
            for n in sorted({1, 2, 4, 8, cpus}):
                result = jobs(folder, n, args.rounds, option)
                one = one or (result[0] if not isinstance(result, str) else None)
                show(label.format(n), result, one)
        for workers in (1, 2, 4):
            show(f"LocalCluster {workers}", cluster(folder, workers, args.rounds), None)


def show(name: str, result: tuple[float, ...] | str, one: float | None) -> None:
    """Print one line of the table: the time and rates, the speed-up over
    one job and the workers' start, or why it failed."""
    if isinstance(result, str):
        print(f"{name:<22} {result}")
        return
    seconds, files, pages = result[:3]
    speedup = f"{one / seconds:7.2f}x" if one else ""
    start = f"{result[3] * 1e3:6.1f}ms" if len(result) > 3 else ""
    print(f"{name:<22} {seconds:8.3f} {files / seconds:8.1f} {pages / seconds:9.0f} {speedup:>8}"
          f" {start:>8}", flush=True)


if __name__ == "__main__":
    main()
