"""The wheel and the sdist, built offline from the checkout as the README
says: the wheel carries the stripped library, is tagged with the glibc the
library needs, and works in a fresh virtual environment with nothing else
on the machine; the sdist builds the same wheel."""

from __future__ import annotations

import json
import os
import platform
import re
import subprocess
import sys
import tarfile
import zipfile
from pathlib import Path

import pytest

import lectern
from conftest import FILES, ROOT, SAMPLE, answer

pytest.importorskip("pip")
pytest.importorskip("build")
pytest.importorskip("wheel")

SONAME = "liblectern.so.0"


def run(*args: str | os.PathLike[str], **kw: object) -> subprocess.CompletedProcess[str]:
    result = subprocess.run(list(map(str, args)), capture_output=True, text=True, check=False,
                            **kw)  # type: ignore[call-overload]
    assert result.returncode == 0, f"{args}:\n{result.stdout}\n{result.stderr}"
    return result


def bare_env() -> dict[str, str]:
    """No LECTERN_LIBRARY, PYTHONPATH or loader path: only what is installed."""
    return {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8"}


@pytest.fixture(scope="module")
def dist(tmp_path_factory: pytest.TempPathFactory) -> dict[str, Path]:
    """The checkout's wheel as pip and as build make it, its sdist, and the
    wheel pip builds from that sdist."""
    out = tmp_path_factory.mktemp("dist")
    pip_wheel = [sys.executable, "-m", "pip", "wheel", "--no-build-isolation", "--no-deps",
                 "--no-index", "--disable-pip-version-check", "--quiet"]
    run(*pip_wheel, "-w", out / "wheel", ROOT)
    run(sys.executable, "-m", "build", "--wheel", "--no-isolation", "-o", out / "build", ROOT)
    run(sys.executable, "-m", "build", "--sdist", "--no-isolation", "-o", out / "sdist", ROOT)
    sdist, = (out / "sdist").glob("*.tar.gz")
    run(*pip_wheel, "-w", out / "from-sdist", sdist)
    return {kind: next((out / kind).iterdir()) for kind in ["wheel", "build", "sdist", "from-sdist"]}


@pytest.fixture(scope="module")
def venv(dist: dict[str, Path], tmp_path_factory: pytest.TempPathFactory) -> Path:
    """A fresh virtual environment (no system site packages) with only the
    wheel installed; its python."""
    where = tmp_path_factory.mktemp("venv") / "env"
    run(sys.executable, "-m", "venv", where, env=bare_env())
    python = where / "bin" / "python"
    run(python, "-m", "pip", "install", "--no-index", "--disable-pip-version-check", "--quiet",
        dist["wheel"], env=bare_env())
    return python


def members(wheel: Path) -> dict[str, bytes]:
    with zipfile.ZipFile(wheel) as z:
        return {n: z.read(n) for n in z.namelist() if ".dist-info/" not in n}


def test_the_wheel_carries_the_package_and_the_stripped_library(
        dist: dict[str, Path], tmp_path: Path) -> None:
    wheel = members(dist["wheel"])
    package = sorted(p.name for p in (ROOT / "python" / "lectern").iterdir()
                     if p.suffix == ".py" or p.name == "py.typed")
    assert sorted(n.removeprefix("lectern/") for n in wheel) == sorted([*package, SONAME])
    library = tmp_path / SONAME
    library.write_bytes(wheel[f"lectern/{SONAME}"])
    sections = run("readelf", "-S", "--wide", library).stdout
    assert ".symtab" not in sections and ".debug" not in sections
    # The build never leaves a library in the checkout's package, where it
    # would shadow the build tree.
    assert not list((ROOT / "python" / "lectern").glob("*.so*"))


def test_the_tag_is_the_glibc_the_library_needs(dist: dict[str, Path], tmp_path: Path) -> None:
    library = tmp_path / SONAME
    library.write_bytes(members(dist["wheel"])[f"lectern/{SONAME}"])
    versions = re.findall(r"\(GLIBC_(\d+)\.(\d+)(?:\.\d+)?\)", run("objdump", "-T", library).stdout)
    major, minor = max((int(a), int(b)) for a, b in versions)
    tag = f"py3-none-manylinux_{major}_{minor}_{platform.machine()}"
    assert dist["wheel"].name == f"lectern-{lectern.__version__}-{tag}.whl"
    with zipfile.ZipFile(dist["wheel"]) as z:
        info = z.read(f"lectern-{lectern.__version__}.dist-info/WHEEL").decode()
    assert f"Tag: {tag}\n" in info and "Root-Is-Purelib: false\n" in info


def test_the_metadata(dist: dict[str, Path]) -> None:
    with zipfile.ZipFile(dist["wheel"]) as z:
        info = f"lectern-{lectern.__version__}.dist-info"
        metadata = z.read(f"{info}/METADATA").decode()
        assert "MIT License" in z.read(f"{info}/LICENSE").decode()
    for line in ["License: MIT", "Classifier: License :: OSI Approved :: MIT License",
                 "Description-Content-Type: text/markdown",
                 "Requires-Dist: dask[bag] ; extra == 'dask'",
                 "Requires-Dist: distributed ; extra == 'dask'",
                 "Requires-Dist: tqdm ; extra == 'progress'"]:
        assert line in metadata.splitlines()
    description = metadata.split("\n\n", 1)[1]
    assert description.strip() == (ROOT / "python" / "README.md").read_text().strip()


def test_the_sdist_holds_the_sources_and_every_route_builds_the_same_wheel(
        dist: dict[str, Path]) -> None:
    with tarfile.open(dist["sdist"]) as t:
        names = {n.split("/", 1)[1] for n in t.getnames() if "/" in n}
    for needed in ["pyproject.toml", "setup.py", "LICENSE", "CMakeLists.txt", "include/lectern.h",
                   "src/api/lectern.map", "cli/main.cpp", "python/lectern/__init__.py",
                   "python/README.md", "python/CMakeLists.txt"]:
        assert needed in names
    assert not [n for n in names if ".so" in n]
    for other in ["build", "from-sdist"]:
        assert dist[other].name == dist["wheel"].name
        assert members(dist[other]) == members(dist["wheel"]), other


def test_the_installed_wheel_reads_as_the_program_does(venv: Path, tmp_path: Path) -> None:
    code = """if True:
        import json, sys, lectern
        out = {"file": lectern.__file__, "library": lectern.library_path, "files": {}}
        for path in sys.argv[1:]:
            try:
                out["files"][path] = [lectern.page_count(path), lectern.text(path)]
            except lectern.LecternError as e:
                out["files"][path] = str(e)
        print(json.dumps(out))
    """
    shown = json.loads(run(venv, "-c", code, *FILES, cwd=tmp_path, env=bare_env()).stdout)
    package = venv.parent.parent / "lib" / f"python{sys.version_info[0]}.{sys.version_info[1]}" \
        / "site-packages" / "lectern"
    assert shown["file"] == str(package / "__init__.py")
    assert shown["library"] == str(package / SONAME)
    for path in FILES:
        a = answer(path)
        assert shown["files"][str(path)] == (a.error if a.error else [a.pages, a.text]), path

    batch = run(venv, "-m", "lectern", "batch", "--quiet", SAMPLE, cwd=tmp_path, env=bare_env())
    assert json.loads(batch.stdout)["pages"] == 2
