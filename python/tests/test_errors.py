"""Exceptions by kind: every message of the library in the table of
lectern(3), each kind's class and built-in base, and pickling."""

from __future__ import annotations

import errno
import io
import os
import pickle
import re
from pathlib import Path
from typing import Callable

import pytest

import lectern
from conftest import NO_PAGES, ROOT, SAMPLE, Diagnostic, diagnostics, kind_in_manual
from lectern import _errors

THREE = ROOT / "tests/fixtures/doc_three_pages.pdf"
ENCRYPTED = ROOT / "tests/fixtures/reportlab-std14-aes256.pdf"
BROKEN_TREE = ROOT / "fuzz/corpus/nested-tree.pdf"

# Each kind's class and the built-in exceptions it is also.
CLASSES: dict[str, tuple[type[lectern.LecternError], tuple[type[BaseException], ...]]] = {
    "open": (lectern.OpenError, (OSError,)),
    "read": (lectern.ReadError, (OSError,)),
    "not_pdf": (lectern.NotPDFError, (ValueError,)),
    "encrypted": (lectern.EncryptedError, ()),
    "no_pages": (lectern.NoPagesError, ()),
    "page_range": (lectern.PageRangeError, (IndexError,)),
    "write": (lectern.WriteError, (OSError,)),
    "out_of_memory": (lectern.OutOfMemoryError, (MemoryError,)),
    "other": (lectern.LecternError, ()),
}


def library_messages() -> list[str]:
    """Every message the library's sources can set, with sample values."""
    found = []
    for source in sorted((ROOT / "src").rglob("*.cpp")) + sorted((ROOT / "src").rglob("*.h")):
        for literal in re.findall(r'\bset_error\("((?:[^"\\]|\\.)*)"', source.read_text()):
            text = literal.encode("latin-1").decode("unicode_escape").encode("latin-1").decode()
            found.append(text.replace("%s", "some/where.pdf").replace("%d", "7"))
    return sorted(set(found))


def test_the_manual_gives_every_message_of_the_library_a_kind() -> None:
    if not (ROOT / "src").is_dir():
        pytest.skip("no sources")
    messages = library_messages()
    assert len(messages) >= 15
    rows = diagnostics()
    for message in messages:
        assert [d for d in rows if d.pattern.fullmatch(message)], f"not in lectern(3): {message}"
    # The explanations that follow the table tell of the same messages.
    page = (ROOT / "man" / "lectern.3").read_text().split(".Sh DIAGNOSTICS", 1)[1]
    explained = page.split("\n.Bl -tag", 1)[1].split("\n.El", 1)[0]
    assert explained.count("\n.It ") == len(rows)
    assert {d.kind for d in rows} == set(CLASSES)


@pytest.mark.parametrize("row", diagnostics(), ids=lambda d: d.shown)
def test_each_message_of_the_table_raises_its_kinds_class(row: Diagnostic) -> None:
    message = row.example
    assert row.pattern.fullmatch(message)
    assert _errors.kind_of(message) == row.kind
    error = _errors.error(message, "lectern_x", None, "<bytes>")
    cls, bases = CLASSES[row.kind]
    assert type(error) is cls and isinstance(error, lectern.LecternError)
    assert all(isinstance(error, b) for b in bases)
    assert (str(error), error.kind, error.function) == (message, row.kind, "lectern_x")


def test_anything_else_is_of_the_kind_other() -> None:
    for message in ["", "some new message", "page four out of range", "the file cannot open x"]:
        assert _errors.kind_of(message) == kind_in_manual(message) == "other"


def failing_calls(tmp_path: Path) -> list[tuple[Callable[[], object], str, type[BaseException] | None, int | None, str | None]]:
    """Calls that fail, with the kind, the built-in class, the errno and the
    file name of their exception."""
    return [
        (lambda: lectern.page_count(tmp_path / "missing.pdf"), "open", FileNotFoundError,
         errno.ENOENT, str(tmp_path / "missing.pdf")),
        (lambda: lectern.text(tmp_path / "missing" / "x.pdf"), "open", FileNotFoundError,
         errno.ENOENT, str(tmp_path / "missing" / "x.pdf")),
        (lambda: lectern.page_count(tmp_path), "read", IsADirectoryError, errno.EISDIR, str(tmp_path)),
        (lambda: lectern.text(b""), "read", None, None, "<bytes>"),
        (lambda: lectern.page_count(b"%PDF-1.4 nothing"), "not_pdf", None, None, None),
        (lambda: lectern.search(ENCRYPTED, "x"), "encrypted", None, None, None),
        (lambda: lectern.text(BROKEN_TREE), "no_pages", None, None, None),
        (lambda: lectern.page_count(NO_PAGES), "no_pages", None, None, None),
        (lambda: lectern.to_file(NO_PAGES, tmp_path / "out.txt"), "no_pages", None, None, None),
        (lambda: lectern.page_text(THREE, 4), "page_range", None, None, None),
        (lambda: lectern.page_text(THREE, 0), "page_range", None, None, None),
        (lambda: lectern.to_file(THREE, tmp_path / "no" / "out.txt"), "write", None, None,
         str(tmp_path / "no" / "out.txt")),
        *([(lambda: lectern.to_file(THREE, "/dev/full"), "write", None, None, "/dev/full")]
          if os.path.exists("/dev/full") else []),
    ]


def test_failures_raise_their_kinds_class(tmp_path: Path) -> None:
    for call, kind, builtin, number, filename in failing_calls(tmp_path):
        with pytest.raises(lectern.LecternError) as caught:
            call()
        e = caught.value
        cls, bases = CLASSES[kind]
        assert (e.kind, kind_in_manual(str(e))) == (kind, kind), str(e)
        assert isinstance(e, cls) and all(isinstance(e, b) for b in bases)
        if builtin is not None:
            assert isinstance(e, builtin), (str(e), type(e).__mro__)
        if isinstance(e, OSError):
            assert (e.errno, e.filename) == (number, filename), str(e)
            assert e.strerror == (os.strerror(number) if number else None)
        # The message stays the library's, whatever the bases would print.
        assert str(e) == e.args[0] and "Errno" not in str(e) + repr(e)
        assert type(e).__name__ == cls.__name__ and type(e).__module__ == "lectern"

        again = pickle.loads(pickle.dumps(e))
        assert type(again) is type(e)
        assert (str(again), again.function, again.kind) == (str(e), e.function, e.kind)
        if isinstance(e, OSError):
            assert (again.errno, again.filename) == (e.errno, e.filename)


def test_a_file_that_may_not_be_read(tmp_path: Path) -> None:
    if os.geteuid() == 0:
        pytest.skip("root reads every file")
    locked = tmp_path / "locked.pdf"
    locked.write_bytes(SAMPLE.read_bytes())
    locked.chmod(0)
    with pytest.raises(PermissionError) as e:
        lectern.page_count(locked)
    assert isinstance(e.value, lectern.OpenError)
    assert (str(e.value), e.value.errno, e.value.filename) == (
        f"cannot open {locked}", errno.EACCES, str(locked))


class Mine(lectern.LecternError):
    """A user's own failure."""


def test_a_subclass_of_the_users_own_pickles_as_itself() -> None:
    again = pickle.loads(pickle.dumps(Mine("m", "f")))
    assert (type(again), str(again), again.function) == (Mine, "m", "f")


def test_a_text_mode_file_is_refused_before_anything_is_read() -> None:
    with open(SAMPLE, encoding="latin-1") as text_file:
        for src in [text_file, io.StringIO("%PDF-1.4")]:
            with pytest.raises(TypeError, match="binary mode"):
                lectern.text(src)  # type: ignore[arg-type]
            with pytest.raises(TypeError, match="binary mode"):
                lectern.open(src)  # type: ignore[arg-type]
            assert src.tell() == 0
