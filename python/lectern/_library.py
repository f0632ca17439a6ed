"""Finding and loading the lectern shared library (internal).

The library is looked for, in this order:

1. the path in the environment variable ``LECTERN_LIBRARY``;
2. the library inside the package (``liblectern.so.0`` beside this file),
   as a wheel installs it;
3. the library installed by the same ``cmake --install`` as this package,
   whose place that install recorded in ``_install.py`` beside this file;
4. the build tree of a source checkout (``build/liblectern.so.0``), when
   this package is imported from ``python/`` of that checkout;
5. the system's dynamic loader (``liblectern.so.0``).

A library that is named or found but cannot be loaded is an error; the
search does not go on past it.
"""

from __future__ import annotations

import ctypes
import os
import sys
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


def _in_package() -> Path:
    """The library a wheel puts inside the package."""
    return _PACKAGE_DIR / SONAME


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


def _run_by_dash_m() -> bool:
    """Whether this import is the one of ``python3 -m lectern``, made while
    the interpreter looks up the module to run (``sys.argv[0]`` is then
    "-m")."""
    if sys.argv[:1] != ["-m"]:
        return False
    argv = getattr(sys, "orig_argv", None)  # Python 3.10 and later
    if argv is None:
        return True
    return any(a == "-mlectern" or (a == "-m" and argv[i + 1:i + 2] == ["lectern"])
               for i, a in enumerate(argv))


def _fail(message: str) -> ImportError:
    """The ImportError to raise; under ``python3 -m lectern``, which would
    show it as a traceback, its line is printed and the process exits 1."""
    if _run_by_dash_m():
        print(message, file=sys.stderr)
        raise SystemExit(1)
    return ImportError(message)


def _open(name: str, origin: str) -> ctypes.CDLL:
    try:
        return ctypes.CDLL(name)
    except OSError as e:
        raise _fail(f"lectern: cannot load the library {origin}: {e}") from None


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

    for origin, candidate in (("inside the package", _in_package()),
                              ("installed with this package", _installed()),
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
        raise _fail(
            "lectern: cannot find the lectern library; looked at "
            + "; ".join(looked)
            + ". Install the wheel, build the checkout (cmake -S . -B build && cmake --build build),"
            " or set LECTERN_LIBRARY to the path of liblectern.so.0."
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
