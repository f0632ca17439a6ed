"""``python3 -m lectern batch``: see ``python3 -m lectern batch --help``."""

from lectern._cli import run

# Dask's worker processes import this module again under another name.
if __name__ == "__main__":
    run()
