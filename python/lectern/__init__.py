"""Text of PDF files, from the lectern C library.

>>> import lectern
>>> lectern.page_count("samples/lectern-sample.pdf")
2
>>> lectern.search("samples/lectern-sample.pdf", "form feed")
{'found': True, 'pages': [2], 'count': 1}
>>> with lectern.open("samples/lectern-sample.pdf") as doc:
...     len(doc), doc[0].splitlines()[0]
(2, 'A short sample for lectern')

Every function takes a PDF as a path (``str`` or ``os.PathLike``) or as its
content: ``bytes``, ``bytearray``, ``memoryview`` or a binary file object.
A path given as ``bytes`` would read as content; pass ``os.fsdecode(path)``
or a ``pathlib.Path`` instead. Page numbers (`page_text`, the answers of
`search`) count from 1; the indices of a `Document` count from 0, as in
any Python sequence.

Failures raise a `LecternError` whose text is the library's message; its
class tells the kind of failure (`OpenError`, `ReadError`, `NotPDFError`,
`EncryptedError`, `NoPagesError`, `PageRangeError`, `WriteError`,
`OutOfMemoryError`), and several are also the built-in exception a Python
user expects (FileNotFoundError, IndexError, MemoryError, ...). Arguments
of the wrong type raise TypeError.

The functions may be called from any number of threads at once; each call
runs without the interpreter lock. Results are Python objects copied out
of the library before the call returns.

``python3 -m lectern batch`` extracts whole folders to JSON Lines, and
`lectern.dask` does the same on a Dask cluster.
"""

from ._core import (
    SearchResult,
    library_path,
    page_count,
    page_text,
    pages,
    search,
    text,
    to_file,
)
from ._document import Document
from ._document import open as _open
from ._errors import (
    EncryptedError,
    LecternError,
    NoPagesError,
    NotPDFError,
    OpenError,
    OutOfMemoryError,
    PageRangeError,
    ReadError,
    WriteError,
)
from ._source import Readable, Source
from ._version import __version__

open = _open
"""`lectern.open(src)`: the PDF ``src`` as a `Document`."""

# lectern.open is left out, so that `from lectern import *` keeps the
# built-in open.
__all__ = [
    "Document",
    "EncryptedError",
    "LecternError",
    "NoPagesError",
    "NotPDFError",
    "OpenError",
    "OutOfMemoryError",
    "PageRangeError",
    "ReadError",
    "Readable",
    "SearchResult",
    "Source",
    "WriteError",
    "__version__",
    "library_path",
    "page_count",
    "page_text",
    "pages",
    "search",
    "text",
    "to_file",
]
