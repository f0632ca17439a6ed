"""Extract the text of every PDF under a folder on a Dask cluster, look at
it as a pandas DataFrame, and write it as JSON Lines.

    PYTHONPATH=python /usr/bin/python3 examples/dask_folder.py FOLDER OUT.jsonl [--scheduler tcp://host:8786]

Without --scheduler the script starts a cluster of worker processes on this
machine (distributed.LocalCluster). With it, the work goes to a running
scheduler, whose workers must reach FOLDER under the same path (see "More
than one machine" in README.md).

Needs Debian's python3-dask, python3-distributed and python3-pandas.
"""

from __future__ import annotations

import argparse
import contextlib

from distributed import Client, LocalCluster

import lectern.dask

# The columns of a record and their types; a file that failed has no page
# count (pandas' nullable Int64 keeps the others whole numbers).
COLUMNS = {"path": object, "pages": "Int64", "text": object, "error": object,
           "error_kind": object}


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("folder")
    parser.add_argument("out", metavar="OUT.jsonl")
    parser.add_argument("--scheduler", help="address of a running Dask scheduler")
    parser.add_argument("--workers", type=int, default=2,
                        help="worker processes of the local cluster (default 2)")
    args = parser.parse_args()

    with contextlib.ExitStack() as stack:
        if args.scheduler:
            client = stack.enter_context(Client(args.scheduler))
        else:
            cluster = stack.enter_context(LocalCluster(
                n_workers=args.workers, threads_per_worker=1, processes=True))
            client = stack.enter_context(Client(cluster))
        print(f"extracting on {client}")

        bag = lectern.dask.read_pdfs(args.folder)
        frame = bag.to_dataframe(meta=COLUMNS).compute()

    frame["words"] = frame["text"].str.split().str.len().astype("Int64")
    failed = frame[frame["error"].notna()]
    print(f"{len(frame)} files, {frame['pages'].sum()} pages, "
          f"{frame['words'].sum()} words, {len(failed)} failed")
    for kind, count in failed.groupby("error_kind").size().items():
        print(f"  {kind}: {count}")
    for row in failed.itertuples():
        print(f"  {row.path}: {row.error}")

    frame.to_json(args.out, orient="records", lines=True, force_ascii=False)


if __name__ == "__main__":
    main()
