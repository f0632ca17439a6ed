"""Where the package finds the C library, in its documented order."""

from __future__ import annotations

import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

import lectern
from conftest import PYTHON_DIR, ROOT, SAMPLE, package_env

BUILT = ROOT / "build" / "liblectern.so.0"
SHOW = "import lectern, sys; print(lectern.library_path); print(lectern.page_count(sys.argv[1]))"


def run(env: dict[str, str], cwd: Path | None = None) -> subprocess.CompletedProcess[str]:
    return subprocess.run([sys.executable, "-c", SHOW, str(SAMPLE)], env=env, cwd=cwd,
                          capture_output=True, text=True, check=False)


def loaded(env: dict[str, str]) -> str:
    result = run(env)
    assert result.returncode == 0, result.stderr
    path, pages = result.stdout.splitlines()
    assert pages == "2"
    return path


@pytest.fixture
def library_copy(tmp_path: Path) -> Path:
    copy = tmp_path / "elsewhere" / "liblectern.so.0"
    copy.parent.mkdir()
    shutil.copy(lectern.library_path, copy)
    return copy


def package_copy(where: Path, recorded: str | None = None) -> dict[str, str]:
    """Copy the package to ``where``, away from the checkout, optionally with
    an ``_install.py`` as ``cmake --install`` writes it; return an
    environment that imports the copy."""
    shutil.copytree(PYTHON_DIR / "lectern", where / "lectern",
                    ignore=shutil.ignore_patterns("__pycache__"))
    if recorded is not None:
        (where / "lectern" / "_install.py").write_text(f"LIBRARY = {recorded!r}\n")
    env = package_env(PYTHONPATH=str(where))
    env.pop("LD_LIBRARY_PATH", None)
    return env


def system_has_lectern() -> bool:
    code = "import ctypes; ctypes.CDLL('liblectern.so.0')"
    return subprocess.run([sys.executable, "-c", code], env={"PATH": os.environ.get("PATH", "")},
                          capture_output=True, check=False).returncode == 0


def test_the_checkouts_build_tree() -> None:
    if not BUILT.is_file():
        pytest.skip("the tests run against a library outside build/")
    assert loaded(package_env()) == str(BUILT)


def test_the_library_inside_the_package_before_the_recorded_one(tmp_path: Path,
                                                                library_copy: Path) -> None:
    env = package_copy(tmp_path / "site",
                       os.path.relpath(library_copy, tmp_path / "site" / "lectern"))
    inside = tmp_path / "site" / "lectern" / "liblectern.so.0"
    shutil.copy(lectern.library_path, inside)
    assert loaded(env) == str(inside)


def test_lectern_library_comes_first(library_copy: Path) -> None:
    assert loaded(package_env(LECTERN_LIBRARY=str(library_copy))) == str(library_copy)


def test_lectern_library_that_cannot_load_is_an_error(tmp_path: Path) -> None:
    result = run(package_env(LECTERN_LIBRARY=str(tmp_path / "none.so")))
    assert result.returncode == 1
    assert "ImportError: lectern: cannot load the library named by LECTERN_LIBRARY" in result.stderr


def test_the_installed_library_recorded_in_the_package(tmp_path: Path, library_copy: Path) -> None:
    relative = os.path.relpath(library_copy, tmp_path / "site" / "lectern")
    assert loaded(package_copy(tmp_path / "site", relative)) == str(library_copy)


def test_the_system_loader_last(tmp_path: Path, library_copy: Path) -> None:
    env = package_copy(tmp_path / "site", "missing/liblectern.so.0")
    env["LD_LIBRARY_PATH"] = str(library_copy.parent)
    assert loaded(env) == str(library_copy)


def test_nothing_found_tells_where_it_looked(tmp_path: Path) -> None:
    if system_has_lectern():
        pytest.skip("the system's loader finds an installed liblectern.so.0")
    env = package_copy(tmp_path / "site", "../lib/liblectern.so.0")
    result = run(env)
    assert result.returncode == 1
    last = result.stderr.strip().splitlines()[-1]
    assert last.startswith("ImportError: lectern: cannot find the lectern library; looked at ")
    for place in ["LECTERN_LIBRARY (not set)", str(tmp_path / "site" / "lectern" / "liblectern.so.0"),
                  str(tmp_path / "site" / "lib" / "liblectern.so.0"), "the system's loader",
                  "LECTERN_LIBRARY to the path"]:
        assert place in last

    # The command line shows the same line alone, with no traceback.
    command = subprocess.run([sys.executable, "-m", "lectern", "batch", str(SAMPLE)], env=env,
                             capture_output=True, text=True, check=False)
    assert (command.returncode, command.stdout) == (1, "")
    assert command.stderr == last.removeprefix("ImportError: ") + "\n"
