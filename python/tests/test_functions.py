"""The functions of the package against the C library's own answers."""

from __future__ import annotations

import importlib
import inspect
import io
import os
import pickle
import re
import shutil
import subprocess
import sys
from pathlib import Path
from typing import Callable

import pytest

import lectern
from conftest import BAD, GOOD, ROOT, SAMPLE, TERMS, answer, cli_error, package_env, run_cli, search_answer

THREE = ROOT / "tests/fixtures/doc_three_pages.pdf"
ENCRYPTED = ROOT / "tests/fixtures/reportlab-std14-aes256.pdf"
BROKEN_TREE = ROOT / "fuzz/corpus/nested-tree.pdf"
MISSING = ROOT / "missing.pdf"


def ids(paths: list[Path]) -> list[str]:
    return [str(p.relative_to(ROOT)) for p in paths]


@pytest.mark.parametrize("path", GOOD, ids=ids(GOOD))
def test_results_equal_the_programs(path: Path) -> None:
    a = answer(path)
    assert lectern.page_count(path) == a.pages
    assert lectern.text(path) == a.text
    assert a.page_texts is not None
    assert [lectern.page_text(path, n) for n in range(1, a.pages + 1)] == list(a.page_texts)
    assert list(lectern.pages(path)) == list(a.page_texts)
    for term in TERMS:
        assert lectern.search(path, term) == search_answer(path, term), term


@pytest.mark.parametrize("path", BAD, ids=ids(BAD))
def test_failures_raise_the_librarys_message(path: Path, tmp_path: Path) -> None:
    out = tmp_path / "out.txt"
    calls: list[tuple[Callable[[], object], str, list[str | Path]]] = [
        (lambda: lectern.page_count(path), "lectern_page_count", ["pages", path]),
        (lambda: lectern.text(path), "lectern_extract_all", ["text", path]),
        (lambda: lectern.page_text(path, 1), "lectern_extract_page", ["text", path, "--page", "1"]),
        (lambda: list(lectern.pages(path)), "lectern_page_count", ["pages", path]),
        (lambda: lectern.search(path, "page"), "lectern_search", ["search", path, "page"]),
        (lambda: lectern.to_file(path, out), "lectern_to_file", ["text", path, "-o", out]),
    ]
    for call, function, cli_args in calls:
        with pytest.raises(lectern.LecternError) as e:
            call()
        assert (str(e.value), e.value.function) == (cli_error(run_cli(*cli_args)), function)


EXISTING_BAD = [f for f in BAD if f.exists()]


@pytest.mark.parametrize("path", EXISTING_BAD, ids=ids(EXISTING_BAD))
def test_failures_of_content_name_bytes(path: Path) -> None:
    message = answer(path).error
    assert message is not None
    sources: list[lectern.Source] = [path.read_bytes(), io.BytesIO(path.read_bytes())]
    for src in sources:
        with pytest.raises(lectern.LecternError) as e:
            lectern.page_count(src)
        assert str(e.value) == message.replace(str(path), "<bytes>")


def test_error_messages() -> None:
    cases = [
        (lambda: lectern.page_count(MISSING), f"cannot open {MISSING}"),
        (lambda: lectern.text(b""), "empty input file: <bytes>"),
        (lambda: lectern.page_count(b"%PDF-1.4 nothing"), "no PDF objects found \u2014 not a PDF: <bytes>"),
        (lambda: lectern.page_text(THREE, 4), "page 4 out of range (document has 3 pages)"),
        (lambda: lectern.page_text(THREE, 0), "page number must be >= 1 (got 0)"),
        (lambda: lectern.page_text(THREE.read_bytes(), -7), "page number must be >= 1 (got -7)"),
        (lambda: lectern.search(ENCRYPTED.read_bytes(), "x"), "encrypted PDFs are not supported: <bytes>"),
        (lambda: lectern.text(io.BytesIO(BROKEN_TREE.read_bytes())), "broken page tree in <bytes>"),
        (lambda: lectern.to_file(THREE, "/nonexistent/dir/out.txt"), "cannot write /nonexistent/dir/out.txt"),
    ]
    for call, message in cases:
        with pytest.raises(lectern.LecternError) as e:
            call()
        assert str(e.value) == message
    assert cli_error(run_cli("text", THREE, "--page", "4")) == cases[3][1]


def test_a_fifo_is_refused_at_once(tmp_path: Path) -> None:
    fifo = tmp_path / "fifo.pdf"
    os.mkfifo(fifo)
    for call in (lectern.page_count, lectern.text):
        with pytest.raises(lectern.LecternError) as e:
            call(fifo)
        assert str(e.value) == f"read error on {fifo}"


def test_error_pickles_with_its_class_and_function() -> None:
    with pytest.raises(lectern.LecternError) as e:
        lectern.page_text(THREE, 9)
    again = pickle.loads(pickle.dumps(e.value))
    assert (type(again), str(again), again.function) == (lectern.PageRangeError, str(e.value), "lectern_extract_page")


def test_content_sources_give_the_same_results(tmp_path: Path) -> None:
    data = SAMPLE.read_bytes()
    spread = bytearray(2 * len(data))
    spread[::2] = data
    with SAMPLE.open("rb") as opened_file:
        sources: list[lectern.Source] = [
            data,
            bytearray(data),
            memoryview(data),
            memoryview(spread)[::2],  # not contiguous
            io.BytesIO(data),
            opened_file,
            io.BufferedReader(io.BytesIO(data), buffer_size=7),  # type: ignore[arg-type]
        ]
        for src in sources:
            if hasattr(src, "seek"):
                src.seek(0)  # type: ignore[attr-defined]
            assert lectern.page_count(src) == 2, src
            if hasattr(src, "seek"):
                src.seek(0)  # type: ignore[attr-defined]
            assert lectern.text(src) == answer(SAMPLE).text, src
    # A file object is read from where it stands.
    shifted = io.BytesIO(b"junk" + data)
    shifted.seek(4)
    assert list(lectern.pages(shifted)) == list(answer(SAMPLE).page_texts or ())
    assert lectern.search(data, "FORM\nfeed") == search_answer(SAMPLE, "form feed")
    out = tmp_path / "out.txt"
    lectern.to_file(memoryview(data), out)
    assert out.read_bytes() == run_cli("text", SAMPLE).stdout


class FsPath(os.PathLike):  # type: ignore[type-arg]
    """A path-like object of the caller's own."""

    def __init__(self, path: str | bytes) -> None:
        self.path = path

    def __fspath__(self) -> str | bytes:
        return self.path


def test_path_types(tmp_path: Path) -> None:
    text = answer(SAMPLE).text
    for src in [str(SAMPLE), SAMPLE, FsPath(str(SAMPLE)), FsPath(os.fsencode(SAMPLE))]:
        assert lectern.text(src) == text
    # A path given as bytes is content.
    with pytest.raises(lectern.LecternError, match="<bytes>"):
        lectern.page_count(os.fsencode(SAMPLE))
    # A name that is not UTF-8 reaches the file, and comes back in messages.
    odd = tmp_path / os.fsdecode(b"caf\xe9.pdf")
    shutil.copy(SAMPLE, odd)
    assert lectern.page_count(odd) == 2
    outs: list[str | bytes | os.PathLike[str]] = [
        tmp_path / "a.txt", str(tmp_path / "b.txt"), os.fsencode(tmp_path / "c.txt"), FsPath(str(tmp_path / "d.txt"))]
    for out in outs:
        lectern.to_file(SAMPLE, out)
        assert Path(os.fsdecode(out)).read_text("utf-8") == text
    missing = tmp_path / os.fsdecode(b"gon\xe9.pdf")
    with pytest.raises(lectern.LecternError) as e:
        lectern.text(missing)
    assert str(e.value) == f"cannot open {missing}"


def test_to_file_may_overwrite_its_input(tmp_path: Path) -> None:
    copy = tmp_path / "in.pdf"
    shutil.copy(SAMPLE, copy)
    lectern.to_file(copy, copy)
    assert copy.read_bytes() == run_cli("text", SAMPLE).stdout


def test_wrong_arguments() -> None:
    type_errors = [
        lambda: lectern.page_count(None),  # type: ignore[arg-type]
        lambda: lectern.page_count(42),  # type: ignore[arg-type]
        lambda: lectern.text(["a.pdf"]),  # type: ignore[arg-type]
        lambda: lectern.text(io.StringIO("%PDF")),  # type: ignore[arg-type]
        lambda: lectern.pages(3.5),  # type: ignore[arg-type]  # raised at the call, not at next()
        lambda: lectern.page_text(SAMPLE, "1"),  # type: ignore[arg-type]
        lambda: lectern.page_text(SAMPLE, 1.0),  # type: ignore[arg-type]
        lambda: lectern.search(SAMPLE, b"form"),  # type: ignore[arg-type]
        lambda: lectern.to_file(SAMPLE, 3),  # type: ignore[arg-type]
    ]
    for call in type_errors:
        with pytest.raises(TypeError):
            call()
    with pytest.raises(ValueError, match="null"):
        lectern.page_count("sample\0.pdf")
    with pytest.raises(ValueError, match="null"):
        lectern.search(SAMPLE, "form\0feed")
    with pytest.raises(OverflowError):
        lectern.page_text(SAMPLE, 2**31)


def test_page_numbers_may_be_any_integer_type() -> None:
    class Two:
        def __index__(self) -> int:
            return 2

    assert lectern.page_text(SAMPLE, Two()) == lectern.page_text(SAMPLE, 2)  # type: ignore[arg-type]


def test_pages_may_stop_early() -> None:
    for text in lectern.pages(THREE.read_bytes()):
        assert text == "First page"
        break


def test_search_of_an_empty_term_or_a_long_one() -> None:
    nothing = {"found": False, "pages": [], "count": 0}
    assert lectern.search(SAMPLE, "") == nothing
    assert lectern.search(SAMPLE, "form feed" + "x" * 300) == search_answer(SAMPLE, "form feed" + "x" * 300)


def test_results_are_plain_python_objects() -> None:
    assert type(lectern.text(SAMPLE)) is str
    assert type(lectern.page_count(SAMPLE)) is int
    result = lectern.search(SAMPLE, "page")
    assert type(result) is dict and all(type(p) is int for p in result["pages"])


def test_version_and_library_path() -> None:
    cmake = (ROOT / "CMakeLists.txt").read_text()
    version = re.search(r"project\(lectern VERSION (\S+)", cmake)
    assert version and lectern.__version__ == version.group(1)
    assert run_cli("--version").stdout.decode() == f"lectern {lectern.__version__}\n"
    assert os.path.isabs(lectern.library_path) and os.path.isfile(lectern.library_path)


def test_public_names_are_documented() -> None:
    for name in [*lectern.__all__, "open"]:
        value = getattr(lectern, name)
        if inspect.isfunction(value) or inspect.isclass(value):
            assert value.__doc__, name
    on_dask = importlib.import_module("lectern.dask")
    assert on_dask.__doc__ and on_dask.read_pdfs.__doc__
    assert (Path(lectern.__file__).parent / "py.typed").is_file()


def test_import_needs_only_the_standard_library() -> None:
    code = (
        "import sys, lectern; lectern.page_count(sys.argv[1]);"
        "print(sorted(m for m in ('dask', 'distributed', 'tqdm', 'pandas', 'numpy') if m in sys.modules))"
    )
    out = subprocess.run([sys.executable, "-c", code, str(SAMPLE)], env=package_env(),
                         capture_output=True, text=True, check=True).stdout
    assert out == "[]\n"
