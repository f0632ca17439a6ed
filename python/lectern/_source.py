"""What the functions accept as a PDF, and how the library gets to read it."""

from __future__ import annotations

import contextlib
import io
import os
from typing import BinaryIO, Iterator, NamedTuple, Protocol, Union


class Readable(Protocol):
    """A binary file object: anything whose ``read(size)`` returns bytes."""

    def read(self, size: int = ..., /) -> bytes: ...


Source = Union[str, os.PathLike[str], os.PathLike[bytes], bytes, bytearray, memoryview, Readable]
"""A PDF: a path (``str`` or ``os.PathLike``), or its content as ``bytes``,
``bytearray``, ``memoryview`` or a binary file object."""

_CHUNK = 1 << 20


class Opened(NamedTuple):
    """A source as the library reads it."""

    path: bytes
    """The path handed to the library."""
    alias: str | None
    """The ``/proc/self/fd/N`` path standing for PDF content, or None for a
    file the caller named."""


def check(src: object) -> None:
    """Raise TypeError unless ``src`` is one of the kinds of `Source`; a
    file object opened in text mode is refused before anything is read."""
    if isinstance(src, (bytes, bytearray, memoryview, str, os.PathLike)):
        return
    if not hasattr(src, "read"):
        raise TypeError(
            f"expected a path, PDF bytes or a binary file object, not {type(src).__name__}"
        )
    mode = getattr(src, "mode", None)
    if isinstance(src, io.TextIOBase) or (isinstance(mode, str) and "b" not in mode):
        raise TypeError("a PDF file object must be opened in binary mode (open(path, 'rb')), "
                        f"not as text ({type(src).__name__})")


def encode_path(path: str | os.PathLike[str] | os.PathLike[bytes] | bytes) -> bytes:
    """A path as the C library takes it; ValueError for an embedded NUL."""
    encoded = os.fsencode(path)
    if b"\0" in encoded:
        raise ValueError("embedded null byte in path")
    return encoded


class Held:
    """A source made readable by the library until `release`."""

    def __init__(self, pdf: Opened, name: str, fd: int | None) -> None:
        self.pdf = pdf
        self.name = name
        """The path as given, or ``"<bytes>"`` for content."""
        self._fd = fd

    def release(self) -> None:
        """Let the in-memory file go; releasing again does nothing."""
        fd, self._fd = self._fd, None
        if fd is not None:
            os.close(fd)


def hold(src: Source) -> Held:
    """Make ``src`` readable by the library until the result is released.

    A path is passed on as it is. PDF content is copied into an anonymous
    in-memory file (``memfd_create``) that the library opens through its
    ``/proc/self/fd/N`` path.
    """
    check(src)
    if isinstance(src, (str, os.PathLike)):
        return Held(Opened(encode_path(src), None), os.fsdecode(os.fspath(src)), None)
    fd = os.memfd_create("lectern", os.MFD_CLOEXEC)
    try:
        with open(fd, "wb", closefd=False) as f:
            if isinstance(src, memoryview) and not src.c_contiguous:
                f.write(src.tobytes())
            elif isinstance(src, (bytes, bytearray, memoryview)):
                f.write(src)
            else:
                _copy(src, f)
    except BaseException:
        os.close(fd)
        raise
    alias = f"/proc/self/fd/{fd}"
    return Held(Opened(os.fsencode(alias), alias), "<bytes>", fd)


@contextlib.contextmanager
def opened(src: Source) -> Iterator[Opened]:
    """Make ``src`` readable by the library for the duration of the block
    (see `hold`)."""
    held = hold(src)
    try:
        yield held.pdf
    finally:
        held.release()


def _copy(src: Readable, f: BinaryIO) -> None:
    while True:
        chunk = src.read(_CHUNK)
        if not chunk:
            return
        if not isinstance(chunk, (bytes, bytearray, memoryview)):
            raise TypeError(
                f"the file object's read() gave {type(chunk).__name__}, not bytes; "
                "open the file in binary mode"
            )
        f.write(chunk)
