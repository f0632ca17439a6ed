"""The package's version, the same as the C library's (CMakeLists.txt)."""

__version__ = "0.1.0"
