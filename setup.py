"""The build step of the Python package (the rest is in pyproject.toml).

Building a wheel builds the C library of this tree with CMake (Release, no
tests) in a folder of setuptools' own build tree, and puts the stripped
``liblectern.so.0`` inside the package. The wheel is tagged
``py3-none-manylinux_X_Y_<arch>``: the package loads the library through
ctypes, so one wheel serves every CPython 3, and X.Y is the newest glibc
symbol version the library needs.
"""

from __future__ import annotations

import os
import platform
import re
import shutil
import struct
import subprocess
from pathlib import Path

from setuptools import Distribution, setup
from setuptools.command.build import build
from setuptools.command.build_py import build_py
from wheel.bdist_wheel import bdist_wheel

ROOT = Path(__file__).resolve().parent
SONAME = "liblectern.so.0"
# Apart from CMake's build/, whose library the checkout's package loads.
BUILD_BASE = "build-python"


class Build(build):
    def initialize_options(self) -> None:
        super().initialize_options()
        self.build_base = BUILD_BASE


def _cmake(*args: str | os.PathLike[str]) -> None:
    subprocess.run(["cmake", *map(str, args)], check=True)


def build_library(work: Path) -> Path:
    """Build and install the library stripped under ``work``; return it."""
    tree, stage = work / "cmake", work / "stage"
    _cmake("-S", ROOT, "-B", tree, "-DCMAKE_BUILD_TYPE=Release", "-DLECTERN_TESTS=OFF",
           "-DLECTERN_PYTHON=OFF", "-DCMAKE_INSTALL_LIBDIR=lib")
    jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(os.cpu_count() or 1)
    _cmake("--build", tree, "--parallel", jobs)
    shutil.rmtree(stage, ignore_errors=True)
    _cmake("--install", tree, "--prefix", stage, "--strip")
    return (stage / "lib" / SONAME).resolve()


class BuildPy(build_py):
    """Copies the package, then adds the library to the built copy (never to
    python/lectern of the tree)."""

    def run(self) -> None:
        super().run()
        if getattr(self, "editable_mode", False):
            return  # an editable install loads the checkout's build tree
        temp = Path(self.get_finalized_command("build").build_temp)
        built = build_library(temp.resolve())
        target = Path(self.build_lib) / "lectern" / SONAME
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)
        os.chmod(target, 0o755)

    def get_outputs(self, include_bytecode: bool = True) -> list[str]:
        outputs = super().get_outputs(include_bytecode)
        if getattr(self, "editable_mode", False):
            return outputs
        return [*outputs, str(Path(self.build_lib) / "lectern" / SONAME)]


def glibc_floor(library: Path) -> tuple[int, int]:
    """The newest GLIBC_X.Y version the ELF file ``library`` needs, read from
    its version-needs section (SHT_GNU_verneed)."""
    data = library.read_bytes()
    if data[:4] != b"\x7fELF" or data[4] != 2 or data[5] != 1:
        raise ValueError(f"{library}: not a 64-bit little-endian ELF file")
    shoff, = struct.unpack_from("<Q", data, 0x28)
    entsize, count = struct.unpack_from("<HH", data, 0x3A)
    # (type, offset, link, info) of each section header.
    sections = [struct.unpack_from("<4xI16xQ8xII", data, shoff + i * entsize) for i in range(count)]
    newest = (0, 0)
    for kind, offset, link, entries in sections:
        if kind != 0x6FFFFFFE:
            continue
        strings = sections[link][1]
        at = offset
        for _ in range(entries):
            _, aux_count, _, aux, following = struct.unpack_from("<HHIII", data, at)
            aux_at = at + aux
            for _ in range(aux_count):
                _, _, _, name, aux_next = struct.unpack_from("<IHHII", data, aux_at)
                end = data.index(b"\0", strings + name)
                found = re.fullmatch(rb"GLIBC_(\d+)\.(\d+)(?:\.\d+)?", data[strings + name:end])
                if found:
                    newest = max(newest, (int(found[1]), int(found[2])))
                aux_at += aux_next
            at += following
    if newest == (0, 0):
        raise ValueError(f"{library}: needs no glibc symbol version")
    return newest


class PlatformDistribution(Distribution):
    """Installs into the platform's library directory, as a package that
    carries a compiled library must."""

    def has_ext_modules(self) -> bool:
        return True


class BdistWheel(bdist_wheel):
    def get_tag(self) -> tuple[str, str, str]:
        built = Path(self.get_finalized_command("build_py").build_lib) / "lectern" / SONAME
        major, minor = glibc_floor(built)
        return "py3", "none", f"manylinux_{major}_{minor}_{platform.machine()}"


setup(distclass=PlatformDistribution,
      cmdclass={"build": Build, "build_py": BuildPy, "bdist_wheel": BdistWheel})
