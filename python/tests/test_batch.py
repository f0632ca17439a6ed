"""``python3 -m lectern batch``."""

from __future__ import annotations

import io
import itertools
import json
import os
import pty
import re
import shutil
import signal
import subprocess
import sys
from pathlib import Path
from typing import Iterator

import pytest

from conftest import ROOT, SAMPLE, expected_record, folder_files, package_env, run_batch
from lectern import _batch, _progress

SUMMARY = re.compile(r"lectern: (\d+) files?, (\d+) pages?, (\d+) failures?, \d+\.\d\d s\n")


def lines(output: bytes) -> list[dict[str, object]]:
    return [json.loads(line) for line in output.decode("utf-8").splitlines()]


def expected(top: Path, extra: list[Path] = (), per_page: bool = False) -> list[dict[str, object]]:  # type: ignore[assignment]
    return [expected_record(p, str(p), per_page) for p in [*folder_files(top), *extra]]


def test_records_in_order(folder: Path) -> None:
    run = run_batch("--jobs", "1", folder, SAMPLE)
    assert run.returncode == 0, run.stderr
    got = lines(run.stdout)
    assert got == expected(folder, [SAMPLE])
    assert [list(r) for r in got] == [["path", "pages", "text", "error", "error_kind"]] * len(got)
    failures = [r for r in got if r["error"]]
    assert {Path(str(r["path"])).name: r["error_kind"] for r in failures} == {
        "b-broken.pdf": "no_pages", "Z-encrypted.PDF": "encrypted", "not-a-pdf.pdf": "not_pdf",
        "empty.pdf": "read"}
    assert all(r["pages"] is None and r["text"] is None for r in failures)
    m = SUMMARY.fullmatch(run.stderr.decode())
    assert m, run.stderr
    pages = sum(int(r["pages"]) for r in got if r["pages"] is not None)  # type: ignore[call-overload]
    assert m.groups() == (str(len(got)), str(pages), "4")


def test_per_page(folder: Path) -> None:
    run = run_batch("--per-page", "--jobs", "1", folder)
    assert run.returncode == 0, run.stderr
    got = lines(run.stdout)
    assert got == expected(folder, per_page=True)
    assert [list(r) for r in got] == [["path", "pages", "page_texts", "error", "error_kind"]] * len(got)


def test_output_to_a_file(folder: Path, tmp_path: Path) -> None:
    out = tmp_path / "out.jsonl"
    run = run_batch("-o", out, "--jobs", "1", folder)
    assert (run.returncode, run.stdout) == (0, b"")
    assert SUMMARY.fullmatch(run.stderr.decode())
    assert out.read_bytes() == run_batch("--jobs", "1", folder).stdout


@pytest.mark.parametrize("options", [["--jobs", "8"], ["--jobs", "3", "--per-page"]])
def test_jobs_do_not_change_the_output(folder: Path, options: list[str]) -> None:
    inputs = [folder, folder, ROOT / "tests" / "fixtures", ROOT / "missing.pdf"]
    one = run_batch("--jobs", "1", *options[2:], *inputs)
    more = run_batch(*options, *inputs)
    assert (one.returncode, more.returncode) == (0, 0), more.stderr
    assert one.stdout == more.stdout and len(one.stdout.splitlines()) > 30
    assert one.stderr.split(b", ")[:3] == more.stderr.split(b", ")[:3]  # the summary's counts


def test_a_path_that_is_missing_or_not_named_pdf(tmp_path: Path) -> None:
    named = tmp_path / "document.bin"
    shutil.copy(SAMPLE, named)
    run = run_batch("--jobs", "1", tmp_path / "missing.pdf", named)
    assert run.returncode == 0
    assert lines(run.stdout) == [
        {"path": str(tmp_path / "missing.pdf"), "pages": None, "text": None,
         "error": f"cannot open {tmp_path / 'missing.pdf'}", "error_kind": "open"},
        expected_record(SAMPLE, str(named)),
    ]


def test_a_fifo_is_refused_and_the_batch_goes_on(tmp_path: Path) -> None:
    fifo = tmp_path / "a-fifo.pdf"
    os.mkfifo(fifo)
    shutil.copy(SAMPLE, tmp_path / "b.pdf")
    run = subprocess.run([sys.executable, "-m", "lectern", "batch", "--jobs", "2", str(tmp_path)],
                         capture_output=True, check=False, env=package_env(), timeout=60)
    assert run.returncode == 0, run.stderr
    assert lines(run.stdout) == [
        {"path": str(fifo), "pages": None, "text": None, "error": f"read error on {fifo}",
         "error_kind": "read"},
        expected_record(SAMPLE, str(tmp_path / "b.pdf")),
    ]


def test_a_name_that_is_not_utf8(tmp_path: Path) -> None:
    odd = tmp_path / os.fsdecode(b"caf\xe9.pdf")
    shutil.copy(SAMPLE, odd)
    run = run_batch("--jobs", "1", tmp_path)
    assert b'"path": "' + os.fsencode(tmp_path) + b'/caf\\udce9.pdf"' in run.stdout
    (record,) = lines(run.stdout)
    assert os.fsencode(str(record["path"])) == os.fsencode(odd) and record["pages"] == 2


@pytest.mark.parametrize("args", [
    [],
    ["--jobs", "0", "x.pdf"],
    ["--jobs", "many", "x.pdf"],
    ["--scheduler", "local:0", "x.pdf"],
    ["--no-such-option", "x.pdf"],
])
def test_usage_errors_exit_2(args: list[str]) -> None:
    run = run_batch(*args)
    assert run.returncode == 2 and run.stdout == b""
    assert b"usage: python3 -m lectern batch" in run.stderr


def test_other_commands_are_usage_errors() -> None:
    run = subprocess.run([sys.executable, "-m", "lectern", "frobnicate"], env=package_env(),
                         capture_output=True, check=False)
    assert run.returncode == 2


@pytest.mark.parametrize("out", ["/nonexistent/dir/out.jsonl", "/dev/full"])
def test_output_that_cannot_be_written_exits_1(out: str) -> None:
    if not os.path.exists("/dev/full") and out == "/dev/full":
        pytest.skip("no /dev/full")
    run = run_batch("-o", out, SAMPLE)
    assert run.returncode == 1
    assert run.stderr.decode().startswith(f"lectern: cannot write {out}: ")


@pytest.mark.parametrize("jobs", ["1", "4"])
def test_a_reader_that_goes_away_ends_the_batch_quietly(jobs: str) -> None:
    # As the lectern program: no message, and the end by SIGPIPE that the
    # shell shows as 141.
    batch = subprocess.Popen(
        [sys.executable, "-m", "lectern", "batch", "--jobs", jobs, *[str(SAMPLE)] * 2000],
        stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=package_env())
    assert batch.stdout is not None and batch.stderr is not None
    batch.stdout.read(10)
    batch.stdout.close()
    err = batch.stderr.read().decode()
    assert (batch.wait(), err) == (-signal.SIGPIPE, "")
    shell = subprocess.run(
        ["bash", "-c", f'"$0" -m lectern batch --jobs {jobs} "$@" | head -c 10 >/dev/null; '
                       'echo "${PIPESTATUS[0]}"', sys.executable, *[str(SAMPLE)] * 2000],
        capture_output=True, text=True, check=False, env=package_env())
    assert (shell.stdout, shell.stderr) == ("141\n", "")


def run_on_terminal(*args: str | os.PathLike[str]) -> str:
    """Run the batch command with standard error on a terminal; return what
    the terminal showed."""
    controller, terminal = pty.openpty()
    try:
        batch = subprocess.Popen([sys.executable, "-m", "lectern", "batch", *map(str, args)],
                                 stdout=subprocess.DEVNULL, stderr=terminal, env=package_env())
        os.close(terminal)
        shown = b""
        while True:
            try:
                chunk = os.read(controller, 4096)
            except OSError:  # EIO: the terminal's last writer is gone
                break
            if not chunk:
                break
            shown += chunk
        assert batch.wait() == 0
    finally:
        os.close(controller)
    return shown.decode("utf-8", "replace")


def test_progress_bar_only_on_a_terminal(folder: Path) -> None:
    shown = run_on_terminal("--jobs", "1", folder)
    assert "\r" in shown and "0/9 " in shown
    assert SUMMARY.search(shown.replace("\r\n", "\n"))
    quiet = run_on_terminal("--jobs", "1", "--quiet", folder)
    assert SUMMARY.fullmatch(quiet.replace("\r\n", "\n"))
    # Not a terminal: only the summary (checked by test_records_in_order).


def test_the_built_in_progress_bar() -> None:
    stream = io.StringIO()
    bar = _progress.TextBar(3, stream, interval=0)
    for _ in range(3):
        bar.update()
    bar.close()
    drawn = stream.getvalue()
    assert drawn.count("\r[") == 4
    assert " 0/3 files   0%" in drawn and " 3/3 files 100%" in drawn
    assert drawn.endswith("\r\033[K")


def test_records_are_made_as_they_are_written() -> None:
    taken = 0

    def endless() -> Iterator[str]:
        nonlocal taken
        for _ in itertools.count():
            taken += 1
            yield str(SAMPLE)

    made = _batch.records(endless(), jobs=1)
    for n, record in enumerate(itertools.islice(made, 50), 1):
        assert record["pages"] == 2
        assert taken - n <= 4 + 1  # the window of four per thread, and the next one
    made.close()


def test_records_of_content() -> None:
    made = list(_batch.records([("one", SAMPLE.read_bytes()), ("two", b"junk")], jobs=1))
    assert made[0] == expected_record(SAMPLE, "one")
    assert made[1] == {"path": "two", "pages": None, "text": None,
                       "error": "no PDF objects found \u2014 not a PDF: <bytes>",
                       "error_kind": "not_pdf"}


@pytest.mark.parametrize("r", [
    {"path": "a.pdf", "pages": 1, "text": "plain \"quoted\" \\ tab\t ff\f nul\0 esc\x1b", "error": None,
     "error_kind": None},
    {"path": "a.pdf", "pages": 1, "text": "caf\u00e9 \u2014 \U0001d11e", "error": None, "error_kind": None},
    {"path": os.fsdecode(b"caf\xe9.pdf"), "pages": 1, "text": "ascii", "error": None, "error_kind": None},
    {"path": "a.pdf", "pages": 2, "page_texts": ["one", "tw\u00f6"], "error": None, "error_kind": None},
    {"path": "a.pdf", "pages": 2, "page_texts": ["one", "two"], "error": None, "error_kind": None},
    {"path": "d\u00e9.pdf", "pages": None, "text": None, "error": "cannot open d\u00e9.pdf",
     "error_kind": "open"},
])
def test_a_json_line_is_the_plain_encoders(r: dict[str, object]) -> None:
    plain = (json.dumps(r, ensure_ascii=False) + "\n").encode("utf-8", "backslashreplace")
    assert _batch.json_line(r) == plain
