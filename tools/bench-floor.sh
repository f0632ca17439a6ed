#!/bin/sh
# Times `lectern text FILE` against the read-and-inflate floor
# (../shared/bench/floor.c) on each large document, both in one hyperfine
# run per file, and prints the ratio per file (of the fastest runs, and of
# the medians) and their geometric means.
#
#   tools/bench-floor.sh [LECTERN_BINARY] [RUNS]
#
# LECTERN_BINARY defaults to build-rel/lectern (a Release build:
# cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release -DLECTERN_TESTS=OFF).
# LECTERN_BENCH_DIR overrides ../shared/bench.
set -eu
cd "$(dirname "$0")/.."
. tools/require.sh

require hyperfine command -v hyperfine
require gcc command -v cc
require zlib1g-dev has_header zlib.h
require python3 command -v python3
require_done

lectern=${1:-build-rel/lectern}
runs=${2:-20}
bench=${LECTERN_BENCH_DIR:-../shared/bench}
[ -x "$lectern" ] || { echo "no $lectern; build it first" >&2; exit 1; }
[ -f "$bench/floor.c" ] || { echo "no $bench/floor.c" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/floor" "$bench/floor.c" -lz

for f in "$bench"/large/*.pdf; do
    name=$(basename "$f" .pdf)
    hyperfine -N --warmup 2 --runs "$runs" --export-json "$work/$name.json" \
        "$work/floor $f" "$lectern text $f" >/dev/null
done

python3 - "$work" <<'PY'
import json, math, pathlib, sys
# Shared machines slow whole stretches of runs down; the fastest run of each
# command is the steadiest estimate, and the median shows the noise.
rows = []
for p in sorted(pathlib.Path(sys.argv[1]).glob("*.json")):
    floor, lectern = json.loads(p.read_text())["results"]
    rows.append((p.stem, floor["min"] * 1e3, lectern["min"] * 1e3, lectern["median"] / floor["median"]))
print(f"{'file':<12} {'floor ms':>9} {'lectern ms':>11} {'ratio':>6} {'median ratio':>13}")
for name, f, l, m in rows:
    print(f"{name:<12} {f:9.1f} {l:11.1f} {l / f:6.2f} {m:13.2f}")
g = math.exp(sum(math.log(l / f) for _, f, l, _ in rows) / len(rows))
gm = math.exp(sum(math.log(m) for *_, m in rows) / len(rows))
print(f"{'geomean':<12} {'':>9} {'':>11} {g:6.2f} {gm:13.2f}")
PY
