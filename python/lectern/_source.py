"""What the functions accept as a PDF, and how the library gets to read it."""

from __future__ import annotations

import contextlib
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
    """Raise TypeError unless ``src`` is one of the kinds of `Source`."""
    if not isinstance(src, (bytes, bytearray, memoryview, str, os.PathLike)) and not hasattr(src, "read"):
        raise TypeError(
            f"expected a path, PDF bytes or a binary file object, not {type(src).__name__}"
        )


def encode_path(path: str | os.PathLike[str] | os.PathLike[bytes] | bytes) -> bytes:
    """A path as the C library takes it; ValueError for an embedded NUL."""
    encoded = os.fsencode(path)
    if b"\0" in encoded:
        raise ValueError("embedded null byte in path")
    return encoded


@contextlib.contextmanager
def opened(src: Source) -> Iterator[Opened]:
    """Make ``src`` readable by the library for the duration of the block.

    A path is passed on as it is. PDF content is copied into an anonymous
    in-memory file (``memfd_create``) that the library opens through its
    ``/proc/self/fd/N`` path; the file goes away when the block ends.
    """
    check(src)
    if isinstance(src, (str, os.PathLike)):
        yield Opened(encode_path(src), None)
        return
    fd = os.memfd_create("lectern", os.MFD_CLOEXEC)
    try:
        with open(fd, "wb", closefd=False) as f:
            if isinstance(src, memoryview) and not src.c_contiguous:
                f.write(src.tobytes())
            elif isinstance(src, (bytes, bytearray, memoryview)):
                f.write(src)
            else:
                _copy(src, f)
        yield Opened(os.fsencode(f"/proc/self/fd/{fd}"), f"/proc/self/fd/{fd}")
    finally:
        os.close(fd)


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
