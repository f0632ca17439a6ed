"""`Document`: one PDF opened for several calls, as a sequence of its
pages' texts."""

from __future__ import annotations

import operator
import threading
from collections.abc import Sequence
from typing import Iterator, overload

from ._core import _INT_MAX, SearchResult, _all_text, _needle, _page_count, _page_text, _search
from ._errors import PageRangeError
from ._source import Opened, Source, check, hold


class Document(Sequence[str]):
    """A PDF opened for several calls: a sequence of its pages' texts.

    ``doc[i]`` is the text of page ``i + 1``: indices count from 0, as in
    any Python sequence, and may be negative or slices; an index past the
    ends raises `PageRangeError`, an IndexError. The page count is taken
    when the document is opened, so a file that cannot be read fails
    there. Content given as bytes or a file object is copied once, into
    one in-memory file, which `close` (or the end of a ``with`` block)
    releases; a path is read again by every call, as by the module's
    functions. After `close` every use raises ValueError. A document may
    be used from several threads at once.
    """

    def __init__(self, src: Source) -> None:
        check(src)
        self._lock = threading.Condition()
        self._users = 0
        self._held = hold(src)
        self._pdf: Opened | None = self._held.pdf
        self.name: str = self._held.name
        """The path given, or ``"<bytes>"`` for content."""
        try:
            self._count = _page_count(self._held.pdf)
        except BaseException:
            self._held.release()
            self._pdf = None
            raise

    def close(self) -> None:
        """Release the in-memory copy of the content, once the calls under
        way have ended. Closing again does nothing."""
        with self._lock:
            if self._pdf is None:
                return
            self._pdf = None
            self._lock.wait_for(lambda: self._users == 0)
            self._held.release()

    @property
    def closed(self) -> bool:
        """Whether the document has been closed."""
        return self._pdf is None

    def __enter__(self) -> Document:
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()

    def _begin(self) -> Opened:
        with self._lock:
            if self._pdf is None:
                raise ValueError("I/O operation on a closed lectern document")
            self._users += 1
            return self._pdf

    def _end(self) -> None:
        with self._lock:
            self._users -= 1
            if self._users == 0:
                self._lock.notify_all()

    @property
    def page_count(self) -> int:
        """The number of pages, as taken when the document was opened."""
        if self._pdf is None:
            raise ValueError("I/O operation on a closed lectern document")
        return self._count

    def __len__(self) -> int:
        return self.page_count

    @overload
    def __getitem__(self, index: int) -> str: ...

    @overload
    def __getitem__(self, index: slice) -> list[str]: ...

    def __getitem__(self, index: int | slice) -> str | list[str]:
        """The text of page ``index + 1``, or a list of the pages' texts of
        a slice."""
        if isinstance(index, slice):
            return [self._page(n) for n in range(*index.indices(self.page_count))]
        i = operator.index(index)
        count = self.page_count
        if -count <= i < 0:
            i += count
        elif i < 0:
            raise PageRangeError(f"page index {i} out of range (document has {count} pages)",
                                 "lectern_extract_page")
        elif i >= _INT_MAX:  # the library's message, for a page no C int holds
            raise PageRangeError(f"page {i + 1} out of range (document has {count} pages)",
                                 "lectern_extract_page")
        # Past the last page the library gives its own message.
        return self._page(i)

    def _page(self, i: int) -> str:
        pdf = self._begin()
        try:
            return _page_text(pdf, i + 1)
        finally:
            self._end()

    def __iter__(self) -> Iterator[str]:
        """Each page's text in order, read as the iteration reaches it."""
        for i in range(self.page_count):
            yield self._page(i)

    def __reversed__(self) -> Iterator[str]:
        for i in reversed(range(self.page_count)):
            yield self._page(i)

    def text(self) -> str:
        """The text of all pages, joined by form feeds, as `lectern.text`."""
        pdf = self._begin()
        try:
            return _all_text(pdf)
        finally:
            self._end()

    def search(self, term: str) -> SearchResult:
        """The pages that contain ``term``, as `lectern.search`; the page
        numbers of the answer count from 1 (page ``n`` is ``doc[n - 1]``)."""
        needle = _needle(term)
        pdf = self._begin()
        try:
            return _search(pdf, needle)
        finally:
            self._end()

    def __repr__(self) -> str:
        if self.closed:
            return f"<lectern.Document {self.name!r} closed>"
        return f"<lectern.Document {self.name!r} {self._count} pages>"


def open(src: Source) -> Document:  # noqa: A001 - lectern.open, as other PDF packages name it
    """Open the PDF ``src`` (a path, bytes, bytearray, memoryview or a binary
    file object) as a `Document`; use it in a ``with`` block."""
    return Document(src)


Document.__module__ = "lectern"  # as it is used: lectern.Document
