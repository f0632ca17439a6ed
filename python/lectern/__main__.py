"""``python3 -m lectern batch``: see ``python3 -m lectern batch --help``."""

import sys

from lectern._cli import main

# Dask's worker processes import this module again under another name.
if __name__ == "__main__":
    sys.exit(main())
