"""The functions of the package, over the C interface of lectern.h."""

from __future__ import annotations

import json
import operator
import os
from typing import Iterator, TypedDict

from . import _errors, _library
from ._errors import LecternError
from ._source import Opened, Source, check, encode_path, opened

_lib, _loaded_from = _library.load()
_library.declare(_lib)

library_path: str = _loaded_from
"""The absolute path of the shared library the package loaded."""

_INT_MIN, _INT_MAX = -(2**31), 2**31 - 1


class SearchResult(TypedDict):
    """The answer of `search`."""

    found: bool
    """Whether any page contains the term."""
    pages: list[int]
    """The pages containing the term, 1-based, in order."""
    count: int
    """The number of pages listed."""


def _error(function: str, pdf: Opened, out: bytes | None = None) -> LecternError:
    message = os.fsdecode(_lib.lectern_last_error())
    if pdf.alias is not None:
        message = message.replace(pdf.alias, "<bytes>")
    source = pdf.path if pdf.alias is None else None
    return _errors.error(message or f"{function} failed", function, source, "<bytes>", out)


def _text(result: bytes | None, function: str, pdf: Opened) -> str:
    if result is None:
        raise _error(function, pdf)
    return result.decode("utf-8")


def _page_count(pdf: Opened) -> int:
    n: int = _lib.lectern_page_count(pdf.path)
    if n < 0:
        raise _error("lectern_page_count", pdf)
    return n


def _all_text(pdf: Opened) -> str:
    return _text(_lib.lectern_extract_all(pdf.path), "lectern_extract_all", pdf)


def _page_text(pdf: Opened, n: int) -> str:
    return _text(_lib.lectern_extract_page(pdf.path, n), "lectern_extract_page", pdf)


def _page_number(n: int) -> int:
    n = operator.index(n)
    if not _INT_MIN <= n <= _INT_MAX:
        raise OverflowError(f"page number {n} does not fit in a C int")
    return n


def page_count(src: Source) -> int:
    """Return the number of pages of the PDF ``src``.

    ``src`` is a path (``str`` or ``os.PathLike``) or the PDF itself as
    ``bytes``, ``bytearray``, ``memoryview`` or a binary file object, which
    is read from its current position to its end. Raises a `LecternError`
    of the failure's kind when the file cannot be read as a PDF or has no
    pages (`OpenError`, `NotPDFError`, `EncryptedError`, ...), and
    TypeError for any other kind of argument or a file opened in text mode.
    """
    with opened(src) as pdf:
        return _page_count(pdf)


def text(src: Source) -> str:
    """Return the text of all pages of ``src``, joined by form feeds.

    The text is exactly what ``lectern_extract_all`` gives: a form feed
    (``"\\f"``) after each page but the last, none before the first page that
    has text. ``src`` is as for `page_count`.
    """
    with opened(src) as pdf:
        return _all_text(pdf)


def page_text(src: Source, n: int) -> str:
    """Return the text of page ``n`` (1-based) of ``src``.

    Raises `PageRangeError` (an IndexError) when ``n`` is below 1 or past
    the last page, OverflowError when it does not fit in a C ``int``.
    """
    n = _page_number(n)
    with opened(src) as pdf:
        return _page_text(pdf, n)


def pages(src: Source) -> Iterator[str]:
    """Yield the text of each page of ``src``, in order.

    The source is read when the iteration begins, and content given as
    bytes is held until it ends. Each page is read on its own
    (``lectern_extract_page``), so a loop that stops early does not pay
    for the pages it skips.
    """
    check(src)
    return _pages(src)


def _pages(src: Source) -> Iterator[str]:
    with opened(src) as pdf:
        for n in range(1, _page_count(pdf) + 1):
            yield _page_text(pdf, n)


def search(src: Source, term: str) -> SearchResult:
    """Return the pages of ``src`` that contain ``term``.

    The search ignores white space and ASCII letter case, so a term also
    matches across line breaks; only the first 255 bytes of the term (in
    UTF-8) count. An empty term, or a document without pages, finds
    nothing. The page numbers count from 1, as those of `page_text`: for
    example ``{"found": True, "pages": [2, 5], "count": 2}``.
    """
    needle = _needle(term)
    with opened(src) as pdf:
        return _search(pdf, needle)


def _needle(term: str) -> bytes:
    if not isinstance(term, str):
        raise TypeError(f"the term must be a str, not {type(term).__name__}")
    needle = term.encode("utf-8")
    if b"\0" in needle:
        raise ValueError("embedded null character in term")
    return needle


def _search(pdf: Opened, needle: bytes) -> SearchResult:
    # The search answers in JSON every time; only the last-error text,
    # cleared first, tells a failure.
    _lib.lectern_init()
    answer = _lib.lectern_search(pdf.path, needle)
    if _lib.lectern_last_error():
        raise _error("lectern_search", pdf)
    result: SearchResult = json.loads(answer)
    return result


def to_file(src: Source, out_path: str | os.PathLike[str] | os.PathLike[bytes] | bytes) -> None:
    """Write the text of all pages of ``src`` to the file ``out_path``.

    The file holds exactly what `text` returns, in UTF-8. ``out_path`` may
    name the input file itself.
    """
    out = encode_path(out_path)
    with opened(src) as pdf:
        if not _lib.lectern_to_file(pdf.path, out):
            raise _error("lectern_to_file", pdf, out)
