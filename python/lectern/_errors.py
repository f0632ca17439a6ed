"""The exceptions: one class per kind of the library's messages, as the
table of DIAGNOSTICS in lectern(3) gives the kinds."""

from __future__ import annotations

import errno as errnos
import os
import re
import stat
from typing import ClassVar

# Each kind's messages, known by their fixed beginnings (never by the path).
_BEGINNINGS: tuple[tuple[str, str], ...] = (
    ("cannot open ", "open"),
    ("empty input file: ", "read"),
    ("read error on ", "read"),
    ("no PDF objects found \N{EM DASH} not a PDF: ", "not_pdf"),
    ("encrypted PDFs are not supported: ", "encrypted"),
    ("broken page tree in ", "no_pages"),
    ("no pages found in ", "no_pages"),
    ("document has no page tree / pages: ", "no_pages"),
    ("page number must be >= 1 (got ", "page_range"),
    ("cannot write ", "write"),
    ("write error on ", "write"),
    ("out of memory", "out_of_memory"),
)
_OUT_OF_RANGE = re.compile(r"page -?\d+ out of range \(")


def kind_of(message: str) -> str:
    """The kind of the library's ``message``: ``"open"``, ``"read"``,
    ``"not_pdf"``, ``"encrypted"``, ``"no_pages"``, ``"page_range"``,
    ``"write"``, ``"out_of_memory"``, or ``"other"``."""
    for beginning, kind in _BEGINNINGS:
        if message.startswith(beginning):
            return kind
    return "page_range" if _OUT_OF_RANGE.match(message) else "other"


class LecternError(Exception):
    """A call of the library failed.

    ``str(error)`` is exactly the library's last-error text, for example
    ``cannot open missing.pdf``; PDF content given as bytes or a file object
    is named ``<bytes>`` there. The attribute `kind` tells the kind of
    failure and the class matches it (`OpenError`, `NotPDFError`, ...);
    `function` is the C function that failed.
    """

    kind: ClassVar[str] = "other"
    """The kind of failure, as in the table of lectern(3)."""
    function: str
    """The C function that failed, such as ``"lectern_extract_page"``."""

    def __init__(self, message: str, function: str = "") -> None:
        super().__init__(message)
        self.function = function

    def __str__(self) -> str:
        # OSError would show "[Errno 2] ..." once errno is set.
        return str(self.args[0]) if self.args else ""

    def __reduce__(self) -> tuple[object, ...]:
        if type(self) in _OURS:
            filename = getattr(self, "filename", None)
            number = getattr(self, "errno", None)
            return _restore, (self.kind, str(self), self.function, filename, number)
        return type(self), (str(self), self.function)


class OpenError(LecternError, OSError):
    """The file cannot be opened; also a FileNotFoundError when it does not
    exist and a PermissionError when it may not be read, with `errno` and
    `filename` set."""

    kind = "open"


class ReadError(LecternError, OSError):
    """The file cannot be read in full, or is empty; also an
    IsADirectoryError for a directory."""

    kind = "read"


class NotPDFError(LecternError, ValueError):
    """The file holds no object of a PDF."""

    kind = "not_pdf"


class EncryptedError(LecternError):
    """The document is encrypted."""

    kind = "encrypted"


class NoPagesError(LecternError):
    """The document has no pages, or its pages cannot be found."""

    kind = "no_pages"


class PageRangeError(LecternError, IndexError):
    """The page number is below 1 or past the last page."""

    kind = "page_range"


class WriteError(LecternError, OSError):
    """The output file cannot be written; `filename` is its path."""

    kind = "write"


class OutOfMemoryError(LecternError, MemoryError):
    """Memory ran out."""

    kind = "out_of_memory"


def _variant(base: type[LecternError], builtin: type[OSError]) -> type[LecternError]:
    """``base`` that is also the OSError subclass ``builtin``, shown under
    the name of ``base`` (pickled through `_restore`, not by name)."""
    return type(base.__name__, (base, builtin), {"__doc__": base.__doc__})


_NOT_FOUND = _variant(OpenError, FileNotFoundError)
_NOT_PERMITTED = _variant(OpenError, PermissionError)
_IS_A_DIRECTORY = _variant(ReadError, IsADirectoryError)

_BY_KIND: dict[str, type[LecternError]] = {
    cls.kind: cls
    for cls in (LecternError, OpenError, ReadError, NotPDFError, EncryptedError, NoPagesError,
                PageRangeError, WriteError, OutOfMemoryError)
}
_OURS = {*_BY_KIND.values(), _NOT_FOUND, _NOT_PERMITTED, _IS_A_DIRECTORY}

for _cls in _OURS:  # as tracebacks show them: lectern.OpenError
    _cls.__module__ = "lectern"


def _class(kind: str, number: int | None) -> type[LecternError]:
    if kind == "open" and number == errnos.ENOENT:
        return _NOT_FOUND
    if kind == "open" and number in (errnos.EACCES, errnos.EPERM):
        return _NOT_PERMITTED
    if kind == "read" and number == errnos.EISDIR:
        return _IS_A_DIRECTORY
    return _BY_KIND[kind]


def _restore(kind: str, message: str, function: str, filename: str | None,
             number: int | None) -> LecternError:
    return _build(_class(kind, number), message, function, filename, number)


def _build(cls: type[LecternError], message: str, function: str, filename: str | None,
           number: int | None) -> LecternError:
    error = cls(message, function)
    if isinstance(error, OSError):
        error.filename = filename
        error.errno = number
        error.strerror = os.strerror(number) if number is not None else None
    return error


def _path_errno(path: bytes) -> int | None:
    """Why ``path`` cannot be opened or read, as an errno, when that can be
    told from outside: it does not exist, it is a directory, or it may not
    be read."""
    try:
        st = os.stat(path)
    except OSError as e:
        return e.errno
    if stat.S_ISDIR(st.st_mode):
        return errnos.EISDIR
    if not os.access(path, os.R_OK):
        return errnos.EACCES
    return None


def error(message: str, function: str, source: bytes | None, shown_as: str | None,
          out: bytes | None = None) -> LecternError:
    """The exception for the library's ``message`` from ``function``.

    ``source`` is the path the library read (None for content given as
    bytes, named ``shown_as`` in messages), ``out`` the output path of
    `to_file`.
    """
    kind = kind_of(message)
    filename: str | None = None
    number = None
    if kind == "write" and out is not None:
        filename = os.fsdecode(out)
    elif kind in ("open", "read"):
        if source is None:
            filename = shown_as
        else:
            filename = os.fsdecode(source)
            number = _path_errno(source)
    return _build(_class(kind, number), message, function, filename, number)
