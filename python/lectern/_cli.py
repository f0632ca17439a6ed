"""``python3 -m lectern batch``: the text of many PDF files as JSON Lines."""

from __future__ import annotations

import argparse
import contextlib
import errno
import logging
import os
import signal
import sys
import threading
import time
from typing import BinaryIO, Generator, Iterator, NoReturn, Sequence

from ._batch import Item, find_pdfs, json_line, lines
from ._progress import bar
from ._version import __version__

DESCRIPTION = """\
Writes one JSON record per PDF file, in input order, as JSON Lines:
{"path": ..., "pages": N, "text": "...", "error": null, "error_kind": null}.
With --per-page the record holds "page_texts", a list of the pages' texts,
instead of "text". A file that fails has "pages": null, no text (null), the
library's message as "error" and its kind (open, read, not_pdf, encrypted,
no_pages, out_of_memory, other) as "error_kind", and does not stop the
batch. A summary goes to standard error.

Exit status: 0 when every file was processed, failed ones included; 1 when
the batch could not be completed (the output could not be written, or the
Dask cluster failed); 2 for a usage error. When the reader of the output
goes away (as with | head), the command ends quietly by SIGPIPE, as the
lectern program does (status 141 in the shell)."""


class _WriteError(Exception):
    """The records could not be written."""


class _ReaderGone(Exception):
    """The reader of the output has gone (EPIPE)."""


READER_GONE = 128 + signal.SIGPIPE
"""What `main` returns when the output's reader has gone; `run` then ends
the process by SIGPIPE, as the lectern program ends."""


def _cpus() -> int:
    return len(os.sched_getaffinity(0))


def _jobs(value: str) -> int:
    try:
        n = int(value)
    except ValueError:
        n = 0
    if n < 1:
        raise argparse.ArgumentTypeError(f"not a positive number: {value!r}")
    return n


def _scheduler(value: str) -> str | int:
    """A scheduler's address, or the number of workers of a local cluster."""
    if value == "local":
        return _cpus()
    if value.startswith("local:"):
        return _jobs(value[len("local:"):])
    if not value:
        raise argparse.ArgumentTypeError("empty scheduler address")
    return value


def _parsers() -> tuple[argparse.ArgumentParser, argparse.ArgumentParser]:
    """The argument parsers of ``python3 -m lectern`` and of its batch
    command."""
    top = argparse.ArgumentParser(
        prog="python3 -m lectern", description="Text of PDF files, read by the lectern library."
    )
    top.add_argument("--version", action="version", version=f"lectern {__version__}")
    commands = top.add_subparsers(dest="command", required=True, metavar="COMMAND")
    batch = commands.add_parser(
        "batch",
        help="extract many PDF files to JSON Lines",
        description=DESCRIPTION,
        formatter_class=argparse.RawDescriptionHelpFormatter,
    )
    batch.add_argument("paths", nargs="+", metavar="PATH",
                       help="a PDF file, or a directory searched recursively for *.pdf in any "
                            "letter case (in sorted order)")
    batch.add_argument("-o", "--output", metavar="OUT.jsonl",
                       help="write the records to this file (default: standard output)")
    batch.add_argument("--per-page", action="store_true",
                       help='give each page\'s text, as "page_texts"')
    batch.add_argument("--jobs", type=_jobs, default=_cpus(), metavar="N",
                       help="worker processes reading files; 1 reads them in this process "
                            "(default: the number of CPUs, %(default)s)")
    batch.add_argument("--scheduler", type=_scheduler, metavar="ADDRESS|local[:N]",
                       help="run on Dask instead: the scheduler at ADDRESS (tcp://host:8786), or "
                            "a cluster of N worker processes on this machine (default N: the "
                            "number of CPUs); --jobs does not apply")
    batch.add_argument("--quiet", action="store_true",
                       help="show no progress bar (one is shown when standard error is a "
                            "terminal)")
    return top, batch


def main(argv: Sequence[str] | None = None) -> int:
    """Run the command line with ``argv`` (default: ``sys.argv[1:]``);
    return the exit status."""
    top, batch = _parsers()
    args, unknown = top.parse_known_args(argv)
    if unknown:  # reported with the usage of the command they were given to
        batch.error(f"unrecognized arguments: {' '.join(unknown)}")
    try:
        return _batch(args)
    except KeyboardInterrupt:
        return 130


def run() -> NoReturn:
    """``python3 -m lectern``: `main`, then exit with its status."""
    status = main()
    if status == READER_GONE:
        signal.signal(signal.SIGPIPE, signal.SIG_DFL)
        os.kill(os.getpid(), signal.SIGPIPE)
    sys.exit(status)


def _batch(args: argparse.Namespace) -> int:
    started = time.monotonic()
    try:
        out: BinaryIO = open(args.output, "wb") if args.output else sys.stdout.buffer
    except OSError as e:
        print(f"lectern: cannot write {args.output}: {e.strerror}", file=sys.stderr)
        return 1
    where = args.output or "standard output"
    items = find_pdfs(args.paths)
    progress = not args.quiet and sys.stderr.isatty()
    files = pages = failures = 0
    try:
        # Records go to the stream taken above; anything else printed,
        # such as Dask's progress bar, goes to standard error.
        with contextlib.ExitStack() as stack:
            if args.scheduler is None:
                # Forked before any thread of this process starts.
                workers = stack.enter_context(lines(items, args.per_page, args.jobs))
                stack.enter_context(contextlib.redirect_stdout(sys.stderr))
                made = _local(workers, len(items), progress)
            else:
                stack.enter_context(contextlib.redirect_stdout(sys.stderr))
                made = _on_dask(items, args.per_page, args.scheduler, progress)
            with contextlib.closing(made):
                for line_bytes, count in made:
                    _write(out, line_bytes)
                    files += 1
                    if count is None:
                        failures += 1
                    else:
                        pages += count
        _finish(out, out is not sys.stdout.buffer)
    except _ReaderGone:
        _forget(out)
        return READER_GONE
    except _WriteError as e:
        print(f"lectern: cannot write {where}: {e}", file=sys.stderr)
        _forget(out)
        return 1
    except _ClusterError as e:
        print(f"lectern: {e}", file=sys.stderr)
        return 1
    seconds = time.monotonic() - started
    print(f"lectern: {_count(files, 'file')}, {_count(pages, 'page')}, "
          f"{_count(failures, 'failure')}, {seconds:.2f} s", file=sys.stderr)
    return 0


def _forget(out: BinaryIO) -> None:
    """Drop the output that could not be written."""
    if out is sys.stdout.buffer:
        # The interpreter would try to flush the lost output again at exit.
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
    else:
        with contextlib.suppress(OSError):
            out.close()


def _count(n: int, noun: str) -> str:
    return f"{n} {noun}" if n == 1 else f"{n} {noun}s"


def _write(out: BinaryIO, line_bytes: bytes) -> None:
    try:
        out.write(line_bytes)
    except OSError as e:
        raise _failure(e) from None


def _finish(out: BinaryIO, close: bool) -> None:
    try:
        out.flush()
        if close:
            out.close()
    except OSError as e:
        raise _failure(e) from None


def _failure(e: OSError) -> Exception:
    if e.errno == errno.EPIPE:
        return _ReaderGone()
    return _WriteError(e.strerror or str(e))


def _local(made: Iterator[tuple[bytes, int | None]], count: int,
           progress: bool) -> Generator[tuple[bytes, int | None], None, None]:
    shown = bar(count, sys.stderr, progress)
    try:
        for one in made:
            shown.update()
            yield one
    finally:
        shown.close()


class _ClusterError(Exception):
    """Dask is missing, or the cluster could not do the work."""


def _on_dask(items: Sequence[Item], per_page: bool, scheduler: str | int,
             progress: bool) -> Generator[tuple[bytes, int | None], None, None]:
    """The records of ``items`` made on Dask: by the scheduler at an address,
    or by a local cluster of ``scheduler`` worker processes."""
    if not items:
        return
    try:
        import distributed

        from . import dask as lectern_dask
    except ImportError as e:
        raise _ClusterError(f"--scheduler needs Dask ({e}; Debian: python3-distributed)") from None
    with contextlib.ExitStack() as stack:
        try:
            if isinstance(scheduler, int):
                cluster = stack.enter_context(distributed.LocalCluster(  # type: ignore[no-untyped-call]
                    n_workers=scheduler, threads_per_worker=1, processes=True,
                    dashboard_address=":0", silence_logs=logging.ERROR))
                client = stack.enter_context(distributed.Client(cluster))  # type: ignore[no-untyped-call]
            else:
                client = stack.enter_context(distributed.Client(scheduler))  # type: ignore[no-untyped-call]
        except (OSError, ValueError) as e:
            what = (f"start a local cluster of {scheduler} workers" if isinstance(scheduler, int)
                    else f"reach the Dask scheduler {scheduler}")
            raise _ClusterError(f"cannot {what}: {e}") from None
        bag = lectern_dask.read_pdfs(items, per_page)
        futures = client.compute(bag.to_delayed())
        shown = None
        if progress:
            shown = threading.Thread(target=distributed.progress, args=(futures,), daemon=True)
            shown.start()
        try:
            for f in futures:
                for r in f.result():
                    yield json_line(r), r["pages"] if r["error"] is None else None
                f.release()
        except Exception as e:
            raise _ClusterError(f"the Dask cluster failed: {type(e).__name__}: {e}") from None
        finally:
            client.cancel(futures)
            if shown is not None:
                shown.join(timeout=5)
