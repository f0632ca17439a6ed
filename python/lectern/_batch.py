"""Many files at once: the inputs of a batch, its records, and the worker
processes that make them (internal; used by ``python3 -m lectern batch`` and
`lectern.dask`)."""

from __future__ import annotations

import functools
import json
import os
from typing import Any, Callable, Iterable, Tuple, TypeVar, Union

from ._core import LecternError, _all_text, _page_count, _page_text
from ._parallel import OrderedMap
from ._source import Source, opened

T = TypeVar("T")

Record = dict[str, Any]
"""One file's result: ``{"path", "pages", "text" or "page_texts", "error", "error_kind"}``."""

Item = Union[str, Tuple[str, Union[bytes, bytearray, memoryview]]]
"""What a record is made from: a path, or a ``(name, content)`` pair."""


def find_pdfs(paths: Iterable[str | os.PathLike[str]]) -> list[str]:
    """The files to read for ``paths``, each a file or a directory.

    A directory stands for every file under it whose name ends in ``.pdf``
    in any letter case, in sorted order; a subdirectory that cannot be
    listed is kept as an entry, so that its record tells the failure. Any
    other path is taken as it is, whatever its name, and whether or not it
    exists.
    """
    found: list[str] = []
    for path in paths:
        top = os.fsdecode(os.fspath(path))
        found.extend(_pdfs_under(top) if os.path.isdir(top) else [top])
    return found


def _pdfs_under(top: str) -> list[str]:
    found: list[str] = []

    def unlisted(e: OSError) -> None:
        found.append(os.fsdecode(e.filename))

    for folder, _, names in os.walk(top, onerror=unlisted):
        found.extend(os.path.join(folder, n) for n in names if n.lower().endswith(".pdf"))
    return sorted(found)


def record(item: Item, per_page: bool = False) -> Record:
    """The record of one file: its name, page count, text and error.

    ``item`` is a path or a ``(name, content)`` pair. A file that fails
    gives ``"pages": None``, no text (``None``), the library's message as
    ``"error"`` and its kind (`LecternError.kind`, such as ``"encrypted"``)
    as ``"error_kind"``; otherwise both are None.
    """
    src: Source
    if isinstance(item, tuple):
        name, src = item
    else:
        name = src = item
    body_key = "page_texts" if per_page else "text"
    result: Record = {"path": name, "pages": None, body_key: None, "error": None,
                      "error_kind": None}
    try:
        with opened(src) as pdf:
            count = _page_count(pdf)
            if per_page:
                body: Any = [_page_text(pdf, n) for n in range(1, count + 1)]
            else:
                body = _all_text(pdf)
    except LecternError as e:
        result["error"] = str(e)
        result["error_kind"] = e.kind
        return result
    result["pages"] = count
    result[body_key] = body
    return result


def json_line(r: Record) -> bytes:
    """The record as a line of JSON Lines, in UTF-8 (other characters than
    ASCII written as they are, not escaped)."""
    # The encoder that escapes every character beyond ASCII is three times
    # as fast, and writes the same for a record that has none.
    plain = all(_ascii(v) for v in r.values())
    # A file name that is not UTF-8 holds lone surrogates (os.fsdecode);
    # backslashreplace writes them as the JSON escapes \udcXX.
    return (json.dumps(r, ensure_ascii=plain) + "\n").encode("utf-8", "backslashreplace")


def _ascii(value: object) -> bool:
    if isinstance(value, str):
        return value.isascii()
    if isinstance(value, list):
        return all(_ascii(v) for v in value)
    return True


def line(item: Item, per_page: bool = False) -> tuple[bytes, int | None]:
    """The JSON line of ``item``'s record, and its page count (None when
    the file failed)."""
    r = record(item, per_page)
    return json_line(r), r["pages"] if r["error"] is None else None


def records(items: Iterable[Item], per_page: bool = False, jobs: int = 1) -> OrderedMap[Record]:
    """The records of ``items``, in their order.

    One job makes each record here as it is taken. More jobs make them in
    that many worker processes, forked at once (``items`` is then taken as
    a list first); at most a few records per worker are held at a time, a
    record waiting only until the ones before it are taken.
    """
    return _made(functools.partial(record, per_page=per_page), items, jobs)


def lines(items: Iterable[Item], per_page: bool = False,
          jobs: int = 1) -> OrderedMap[tuple[bytes, int | None]]:
    """The `line` of each of ``items``, in order, made as by `records`."""
    return _made(functools.partial(line, per_page=per_page), items, jobs)


# Items in flight per worker process: enough that the workers do not wait
# for the parent to take the result of a slow item before theirs (at 8 per
# worker they spent a fifth of their time waiting on bench/batch_bench.py).
_AHEAD = 32


def _made(function: Callable[[Item], T], items: Iterable[Item], jobs: int) -> OrderedMap[T]:
    return OrderedMap(function, items, jobs, _AHEAD * jobs)
