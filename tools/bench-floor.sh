#!/bin/sh
# Times `lectern text FILE` against the read-and-inflate floor
# (../shared/bench/floor.c) on each large document, all in one hyperfine
# run per file, and prints the ratio per file (of the fastest runs, and of
# the medians) and their geometric means.
#
#   tools/bench-floor.sh [LECTERN_BINARY[,BINARY...]] [RUNS]
#
# LECTERN_BINARY defaults to build-rel/lectern (a Release build:
# cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release -DLECTERN_TESTS=OFF).
# Several binaries, comma-separated, are timed in the same runs (before and
# after a change, say), each with its own pair of columns.
# LECTERN_BENCH_DIR overrides ../shared/bench.
set -eu
cd "$(dirname "$0")/.."
. tools/require.sh

require hyperfine command -v hyperfine
require gcc command -v cc
require zlib1g-dev has_header zlib.h
require python3 command -v python3
require_done

binaries=${1:-build-rel/lectern}
runs=${2:-20}
bench=${LECTERN_BENCH_DIR:-../shared/bench}
old_ifs=$IFS
IFS=,
for b in $binaries; do
    [ -x "$b" ] || { echo "no $b; build it first" >&2; exit 1; }
done
IFS=$old_ifs
[ -f "$bench/floor.c" ] || { echo "no $bench/floor.c" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/floor" "$bench/floor.c" -lz

for f in "$bench"/large/*.pdf; do
    name=$(basename "$f" .pdf)
    set -- "$work/floor $f"
    IFS=,
    for b in $binaries; do set -- "$@" "$b text $f"; done
    IFS=$old_ifs
    hyperfine -N --warmup 2 --runs "$runs" --export-json "$work/$name.json" "$@" >/dev/null
done

python3 - "$work" "$binaries" <<'PY'
import json, math, pathlib, sys
# Shared machines slow whole stretches of runs down; the fastest run of each
# command is the steadiest estimate, and the median shows the noise.
binaries = sys.argv[2].split(",")
rows = []
for p in sorted(pathlib.Path(sys.argv[1]).glob("*.json")):
    floor, *lecterns = json.loads(p.read_text())["results"]
    rows.append((p.stem, floor, lecterns))
for k, b in enumerate(binaries):
    print(f"[{k + 1}] {b}")
head = "".join(f" {'[%d] ms' % (k + 1):>9} {'ratio':>6} {'median':>6}" for k in range(len(binaries)))
print(f"{'file':<12} {'floor ms':>9}{head}")
for name, floor, lecterns in rows:
    cells = "".join(
        f" {l['min'] * 1e3:9.1f} {l['min'] / floor['min']:6.2f} {l['median'] / floor['median']:6.2f}" for l in lecterns)
    print(f"{name:<12} {floor['min'] * 1e3:9.1f}{cells}")
cells = ""
for k in range(len(binaries)):
    g = math.exp(sum(math.log(l[k]["min"] / f["min"]) for _, f, l in rows) / len(rows))
    gm = math.exp(sum(math.log(l[k]["median"] / f["median"]) for _, f, l in rows) / len(rows))
    cells += f" {'':>9} {g:6.2f} {gm:6.2f}"
print(f"{'geomean':<12} {'':>9}{cells}")
PY
