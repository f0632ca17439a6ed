"""Finding and loading the lectern shared library (internal).

The library is looked for, in this order:

1. the path in the environment variable ``LECTERN_LIBRARY``;
2. the library installed by the same ``cmake --install`` as this package,
   whose place that install recorded in ``_install.py`` beside this file;
3. the build tree of a source checkout (``build/liblectern.so.0``), when
   this package is imported from ``python/`` of that checkout;
4. the system's dynamic loader (``liblectern.so.0``).

A library that is named or found but cannot be loaded is an error; the
search does not go on past it.
"""

from __future__ import annotations

import ctypes
import os
from pathlib import Path

SONAME = "liblectern.so.0"

_PACKAGE_DIR = Path(__file__).resolve().parent


class _DlInfo(ctypes.Structure):
    _fields_ = [
        ("dli_fname", ctypes.c_char_p),
        ("dli_fbase", ctypes.c_void_p),
        ("dli_sname", ctypes.c_char_p),
        ("dli_saddr", ctypes.c_void_p),
    ]


def _installed() -> Path | None:
    """The library recorded by ``cmake --install``, or None."""
    try:
        from . import _install  # type: ignore[attr-defined]
    except ImportError:
        return None
    return Path(os.path.normpath(_PACKAGE_DIR / _install.LIBRARY))


def _build_tree() -> Path | None:
    """``build/liblectern.so.0`` of the checkout this package sits in."""
    checkout = _PACKAGE_DIR.parent.parent
    if _PACKAGE_DIR.parent.name != "python" or not (checkout / "include" / "lectern.h").is_file():
        return None
    return checkout / "build" / SONAME


def _open(name: str, origin: str) -> ctypes.CDLL:
    try:
        return ctypes.CDLL(name)
    except OSError as e:
        raise ImportError(f"lectern: cannot load the library {origin}: {e}") from None


def _loaded_path(lib: ctypes.CDLL, name: str) -> str:
    """The absolute path of the file the dynamic loader loaded for ``lib``."""
    try:
        dladdr = ctypes.CDLL(None).dladdr
    except AttributeError:  # glibc before 2.34 keeps dladdr in libdl
        return os.path.abspath(name)
    dladdr.argtypes = [ctypes.c_void_p, ctypes.POINTER(_DlInfo)]
    info = _DlInfo()
    symbol = ctypes.cast(lib.lectern_page_count, ctypes.c_void_p)
    if not dladdr(symbol, ctypes.byref(info)) or not info.dli_fname:
        return os.path.abspath(name)
    return os.path.abspath(os.fsdecode(info.dli_fname))


def load() -> tuple[ctypes.CDLL, str]:
    """Load the library; return it and the absolute path it was loaded from.

    Raises ImportError, telling where it looked, when no library is found.
    """
    looked = []
    env = os.environ.get("LECTERN_LIBRARY")
    if env:
        lib = _open(env, f"named by LECTERN_LIBRARY ({env})")
        return lib, _loaded_path(lib, env)
    looked.append("LECTERN_LIBRARY (not set)")

    for origin, candidate in (("installed with this package", _installed()),
                              ("of the source checkout", _build_tree())):
        if candidate is None:
            continue
        if candidate.is_file():
            lib = _open(str(candidate), f"{origin} ({candidate})")
            return lib, _loaded_path(lib, str(candidate))
        looked.append(f"{candidate} ({origin}: missing)")

    try:
        lib = ctypes.CDLL(SONAME)
    except OSError as e:
        looked.append(f"the system's loader ({e})")
        raise ImportError(
            "lectern: cannot find the lectern library; looked at "
            + "; ".join(looked)
            + ". Build it (see README.md), install it, or set LECTERN_LIBRARY to its path."
        ) from None
    return lib, _loaded_path(lib, SONAME)


def declare(lib: ctypes.CDLL) -> None:
    """Give the C functions of lectern.h their argument and result types.

    Texts come back as ``c_char_p``, which ctypes copies into ``bytes`` as
    the call returns, so nothing keeps pointing at the library's memory.
    """
    char_p, c_int = ctypes.c_char_p, ctypes.c_int
    signatures = {
        "lectern_init": ([], c_int),
        "lectern_cleanup": ([], None),
        "lectern_last_error": ([], char_p),
        "lectern_page_count": ([char_p], c_int),
        "lectern_extract_all": ([char_p], char_p),
        "lectern_extract_page": ([char_p, c_int], char_p),
        "lectern_to_file": ([char_p, char_p], c_int),
        "lectern_search": ([char_p, char_p], char_p),
    }
    for name, (argtypes, restype) in signatures.items():
        function = getattr(lib, name)
        function.argtypes = argtypes
        function.restype = restype
