"""``pip install --no-build-isolation ./python`` works offline and installs
the whole package."""

from __future__ import annotations

import shutil
import subprocess
import sys
from pathlib import Path

import pytest

import lectern
from conftest import PYTHON_DIR, SAMPLE, package_env


def test_pip_install_offline(tmp_path: Path) -> None:
    pytest.importorskip("pip")
    # A copy, since setuptools builds in the source directory.
    source = tmp_path / "source"
    source.mkdir()
    shutil.copy(PYTHON_DIR / "pyproject.toml", source)
    shutil.copytree(PYTHON_DIR / "lectern", source / "lectern",
                    ignore=shutil.ignore_patterns("__pycache__"))
    target = tmp_path / "site"
    subprocess.run(
        [sys.executable, "-m", "pip", "install", "--no-build-isolation", "--no-index", "--no-deps",
         "--no-cache-dir", "--disable-pip-version-check", "--quiet", "--target", str(target),
         str(source)],
        check=True, capture_output=True, env=package_env(PYTHONPATH=""))
    installed = sorted(p.name for p in (target / "lectern").iterdir() if p.name != "__pycache__")
    assert installed == sorted(p.name for p in (source / "lectern").iterdir())
    assert "py.typed" in installed
    assert (target / f"lectern-{lectern.__version__}.dist-info").is_dir()

    code = "import lectern, sys\nprint(lectern.__file__, lectern.page_count(sys.argv[1]))"
    out = subprocess.run(
        [sys.executable, "-c", code, str(SAMPLE)], check=True, capture_output=True, text=True,
        cwd=tmp_path, env=package_env(PYTHONPATH=str(target), LECTERN_LIBRARY=lectern.library_path),
    ).stdout
    assert out == f"{target / 'lectern' / '__init__.py'} 2\n"
