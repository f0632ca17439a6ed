"""`lectern.dask` and ``batch --scheduler``: the batch command's records,
made on a Dask cluster of two worker processes."""

from __future__ import annotations

import json
import logging
import subprocess
import sys
from pathlib import Path
from typing import Iterator

import pytest

from conftest import ROOT, SAMPLE, expected_record, folder_files, package_env, run_batch

pytest.importorskip("distributed")

import dask  # noqa: E402
import dask.bag  # noqa: E402
from distributed import Client, LocalCluster  # noqa: E402

import lectern.dask as lectern_dask  # noqa: E402


@pytest.fixture(scope="module")
def client() -> Iterator[Client]:
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  host="127.0.0.1", dashboard_address=":0",
                                  silence_logs=logging.ERROR) as cluster, \
            Client(cluster) as c:
        yield c


def batch_records(*args: str | Path) -> list[dict[str, object]]:
    run = run_batch("--jobs", "1", *args)
    assert run.returncode == 0, run.stderr
    return [json.loads(line) for line in run.stdout.decode("utf-8").splitlines()]


def test_read_pdfs_gives_the_batch_records(client: Client, folder: Path) -> None:
    bag = lectern_dask.read_pdfs([str(folder), SAMPLE], partition_size=3)
    assert bag.npartitions == 4
    assert client.compute(bag).result() == batch_records(folder, SAMPLE)
    per_page = lectern_dask.read_pdfs(folder, per_page=True)
    assert client.compute(per_page).result() == batch_records("--per-page", folder)


def test_read_pdfs_of_content(client: Client, folder: Path) -> None:
    files = folder_files(folder)
    pairs = [(p.name, p.read_bytes()) for p in files]
    got = client.compute(lectern_dask.read_pdfs(pairs)).result()
    want = [expected_record(p, p.name) for p in files]
    for w, p in zip(want, files):
        if w["error"]:
            w["error"] = str(w["error"]).replace(str(p), "<bytes>")
    assert got == want


def test_read_pdfs_of_a_bag_on_any_scheduler(folder: Path) -> None:
    names = dask.bag.from_sequence([str(p) for p in folder_files(folder)], npartitions=2)
    with dask.config.set(scheduler="sync"):
        assert lectern_dask.read_pdfs(names).compute() == batch_records(folder)
    with dask.config.set(scheduler="processes", num_workers=2):
        assert lectern_dask.read_pdfs(SAMPLE).compute() == batch_records(SAMPLE)


def test_read_pdfs_wrong_items() -> None:
    for paths in [b"a.pdf", [3], [("name",)], [("name", "not bytes")]]:
        with pytest.raises(TypeError):
            lectern_dask.read_pdfs(paths)


def test_batch_on_a_running_scheduler(client: Client, folder: Path) -> None:
    address = client.scheduler.address
    run = run_batch("--scheduler", address, folder, SAMPLE)
    assert run.returncode == 0, run.stderr
    assert run.stdout == run_batch("--jobs", "1", folder, SAMPLE).stdout


def test_batch_on_a_local_cluster(folder: Path) -> None:
    run = run_batch("--scheduler", "local:2", "--per-page", folder)
    assert run.returncode == 0, run.stderr
    assert run.stdout == run_batch("--jobs", "1", "--per-page", folder).stdout
    assert run.stderr.decode().startswith("lectern: 9 files, ")


def test_batch_on_a_scheduler_that_is_not_there() -> None:
    run = run_batch("--scheduler", "tcp://127.0.0.1:1", SAMPLE,
                    env={**package_env(), "DASK_DISTRIBUTED__COMM__TIMEOUTS__CONNECT": "0.5s"})
    assert run.returncode == 1
    assert run.stderr.decode().startswith("lectern: cannot reach the Dask scheduler tcp://127.0.0.1:1: ")


def test_the_example(client: Client, folder: Path, tmp_path: Path) -> None:
    pytest.importorskip("pandas")
    out = tmp_path / "out.jsonl"
    run = subprocess.run(
        [sys.executable, str(ROOT / "examples" / "dask_folder.py"), str(folder), str(out),
         "--scheduler", client.scheduler.address],
        env=package_env(), capture_output=True, text=True, check=False)
    assert run.returncode == 0, run.stderr
    assert "9 files, " in run.stdout and "4 failed" in run.stdout
    rows = [json.loads(line) for line in out.read_text("utf-8").splitlines()]
    assert [{k: v for k, v in row.items() if k != "words"} for row in rows] == batch_records(folder)
