"""Text of PDF files, from the lectern C library.

>>> import lectern
>>> lectern.page_count("samples/lectern-sample.pdf")
2
>>> lectern.search("samples/lectern-sample.pdf", "form feed")
{'found': True, 'pages': [2], 'count': 1}

Every function takes a PDF as a path (``str`` or ``os.PathLike``) or as its
content: ``bytes``, ``bytearray``, ``memoryview`` or a binary file object.
A path given as ``bytes`` would read as content; pass ``os.fsdecode(path)``
or a ``pathlib.Path`` instead. Failures raise `LecternError` with the
library's message; arguments of the wrong type raise TypeError.

The functions may be called from any number of threads at once; each call
runs without the interpreter lock. Results are Python objects copied out
of the library before the call returns.

``python3 -m lectern batch`` extracts whole folders to JSON Lines, and
`lectern.dask` does the same on a Dask cluster.
"""

from ._core import (
    LecternError,
    SearchResult,
    library_path,
    page_count,
    page_text,
    pages,
    search,
    text,
    to_file,
)
from ._source import Readable, Source
from ._version import __version__

__all__ = [
    "LecternError",
    "Readable",
    "SearchResult",
    "Source",
    "__version__",
    "library_path",
    "page_count",
    "page_text",
    "pages",
    "search",
    "text",
    "to_file",
]
