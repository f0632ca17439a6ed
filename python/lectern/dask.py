"""The records of ``python3 -m lectern batch`` as a Dask bag, to run on any
Dask scheduler: threads, processes, or a cluster (``distributed.Client``).

>>> import lectern.dask
>>> bag = lectern.dask.read_pdfs(["reports/", "extra.pdf"])
>>> bag.filter(lambda r: r["error"] is None).pluck("pages").sum().compute()

Each record is a dict ``{"path": ..., "pages": N, "text": ..., "error":
None, "error_kind": None}``; with ``per_page=True`` it holds
``"page_texts"``, a list of the pages' texts, instead of ``"text"``; a file
that fails has ``"pages": None``, no text (``None``), the library's message
as ``"error"`` and its kind (`lectern.LecternError.kind`) as
``"error_kind"``.

The workers read the files by their paths, so each needs lectern (the
library and this package) installed and the files reachable under the same
paths, as on a shared file system. Alternatively give the PDFs' content as
``(name, bytes)`` pairs, or a bag of such pairs that the workers fetch
themselves, say from an object store.

Importing this module imports Dask (Debian: ``python3-dask``).
"""

from __future__ import annotations

import os
from typing import Iterable, Tuple, Union

import dask.bag

from ._batch import Item, find_pdfs, record

__all__ = ["read_pdfs"]

DEFAULT_PARTITION_SIZE = 16
"""Files per partition of the bag `read_pdfs` makes, unless told."""

_Input = Union[str, os.PathLike[str], Tuple[str, Union[bytes, bytearray, memoryview]]]
"""An item of `read_pdfs`'s ``paths``: a path, or a ``(name, content)`` pair."""


def read_pdfs(
    paths: str | os.PathLike[str] | Iterable[_Input] | dask.bag.Bag,
    per_page: bool = False,
    partition_size: int = DEFAULT_PARTITION_SIZE,
) -> dask.bag.Bag:
    """Return a bag of one record per PDF of ``paths``, in their order.

    ``paths`` is a path or an iterable of them, each a file or a directory
    searched (here, when the bag is made) for ``*.pdf`` in any letter case
    as by the batch command; an item may also be a ``(name, content)``
    pair, whose record has ``name`` as its ``"path"``. A bag is mapped item
    by item (paths of files, or pairs), without looking into directories.
    ``partition_size`` files make one task.
    """
    if isinstance(paths, dask.bag.Bag):
        return paths.map(record, per_page=per_page)
    return dask.bag.from_sequence(_items(paths), partition_size=partition_size).map(
        record, per_page=per_page
    )


def _items(paths: str | os.PathLike[str] | Iterable[_Input]) -> list[Item]:
    if isinstance(paths, (str, os.PathLike)):
        return list(find_pdfs([paths]))
    if isinstance(paths, (bytes, bytearray, memoryview)):
        raise TypeError("paths must be paths or (name, content) pairs, not bytes")
    items: list[Item] = []
    for p in paths:
        if isinstance(p, tuple):
            if len(p) != 2 or not isinstance(p[0], str) or not isinstance(p[1], (bytes, bytearray, memoryview)):
                raise TypeError("a pair must be (name: str, content: bytes)")
            # A memoryview cannot be pickled to reach another process.
            content = bytes(p[1]) if isinstance(p[1], memoryview) else p[1]
            items.append((p[0], content))
        elif isinstance(p, (str, os.PathLike)):
            items.extend(find_pdfs([p]))
        else:
            raise TypeError(f"expected a path or a (name, content) pair, not {type(p).__name__}")
    return items
