#!/bin/sh
# Times `lectern text FILE` against the read-and-inflate floor
# (../shared/bench/floor.c) on each large document, all in one hyperfine
# run per file, and prints the ratio per file (of the fastest runs, and of
# the medians) and their geometric means.
#
#   tools/bench-floor.sh [LECTERN_BINARY[,BINARY...]] [RUNS]
#
# RUNS (default 20) is rounded up to a multiple of five.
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

# The runs of each file are taken in rounds of five per command, the
# commands one after the other in every round: a stretch of slow runs then
# falls on all of them rather than on one command's whole batch.
rounds=$(( (runs + 4) / 5 ))
for f in "$bench"/large/*.pdf; do
    name=$(basename "$f" .pdf)
    set -- "$work/floor $f"
    IFS=,
    for b in $binaries; do set -- "$@" "$b text $f"; done
    IFS=$old_ifs
    r=1
    while [ "$r" -le "$rounds" ]; do
        hyperfine -N --warmup 1 --runs 5 --export-json "$work/$name.$r.json" "$@" >/dev/null
        r=$((r + 1))
    done
done

python3 - "$work" "$binaries" <<'PY'
import json, math, pathlib, statistics, sys
# Shared machines slow whole stretches of runs down; the fastest run of each
# command is the steadiest estimate, and the median shows the noise.
binaries = sys.argv[2].split(",")
runs = {}
for p in sorted(pathlib.Path(sys.argv[1]).glob("*.json")):
    name = p.name.split(".")[0]
    results = json.loads(p.read_text())["results"]
    merged = runs.setdefault(name, [[] for _ in results])
    for times, r in zip(merged, results):
        times.extend(r["times"])
rows = []
for name, (floor, *lecterns) in runs.items():
    stats = lambda t: {"min": min(t), "median": statistics.median(t)}
    rows.append((name, stats(floor), [stats(t) for t in lecterns]))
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
