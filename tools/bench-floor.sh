#!/bin/sh
# Times `lectern text FILE` against the read-and-inflate floor
# (../shared/bench/floor.c) on each large document, all in one hyperfine
# run per file, and prints the ratio per file (of the fastest runs, and of
# the medians) and their geometric means.
#
#   tools/bench-floor.sh [--pin CPU] [--no-instructions] [LECTERN_BINARY[,BINARY...]] [RUNS]
#
# RUNS (default 20) is rounded up to a multiple of five.
#
# --pin CPU runs every command on that one CPU (taskset): the virtual CPUs
# of shared machines switch between a fast and a slow state, and figures
# taken on one CPU, in interleaved rounds, are the ones to compare.
#
# Beside the time ratios stands the ratio of instructions (cachegrind, one
# run per command), which the load of the machine does not change: the
# figure to judge a change by first. --no-instructions leaves it out. Last
# comes each command's peak resident memory (one more run each).
#
# LECTERN_BINARY defaults to build-rel/lectern (a Release build:
# cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release -DLECTERN_TESTS=OFF).
# Several binaries, comma-separated, are timed in the same runs (before and
# after a change, say), each with its own pair of columns.
# LECTERN_BENCH_DIR overrides ../shared/bench.
set -eu
cd "$(dirname "$0")/.."
. tools/require.sh

pin=""
instructions=1
while [ $# -gt 0 ]; do
    case $1 in
        --pin) [ $# -ge 2 ] || { echo "--pin needs a CPU number" >&2; exit 2; }
               pin=$2; shift 2 ;;
        --no-instructions) instructions=0; shift ;;
        --) shift; break ;;
        -*) echo "unknown option $1" >&2; exit 2 ;;
        *) break ;;
    esac
done

require hyperfine command -v hyperfine
require gcc command -v cc
require zlib1g-dev has_header zlib.h
require python3 command -v python3
require time test -x /usr/bin/time
[ -n "$pin" ] && require util-linux command -v taskset
[ "$instructions" = 1 ] && require valgrind command -v valgrind
require_done

binaries=${1:-build-rel/lectern}
runs=${2:-20}
run=""
[ -n "$pin" ] && run="taskset -c $pin"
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
    printf '%s\n' "$@" > "$work/$name.cmds"
    r=1
    while [ "$r" -le "$rounds" ]; do
        $run hyperfine -N --warmup 1 --runs 5 --export-json "$work/$name.$r.json" "$@" >/dev/null
        r=$((r + 1))
    done
    if [ "$instructions" = 1 ]; then
        k=0
        for cmd in "$@"; do
            # shellcheck disable=SC2086
            valgrind --tool=cachegrind --cache-sim=no --cachegrind-out-file=/dev/null $cmd \
                2>"$work/$name.ir$k" >/dev/null
            k=$((k + 1))
        done
    fi
done

python3 - "$work" "$binaries" "$instructions" "$pin" <<'PY'
import json, math, pathlib, re, statistics, sys
# Shared machines slow whole stretches of runs down; the fastest run of each
# command is the steadiest estimate, and the median shows the noise.
work = pathlib.Path(sys.argv[1])
binaries = sys.argv[2].split(",")
with_ir = sys.argv[3] == "1"
runs = {}
for p in sorted(work.glob("*.json")):
    name = p.name.split(".")[0]
    results = json.loads(p.read_text())["results"]
    merged = runs.setdefault(name, [[] for _ in results])
    for times, r in zip(merged, results):
        times.extend(r["times"])

def peak_rss_mb(command):
    # Through GNU time, a small program: a child of this interpreter would
    # report the interpreter's own peak from before its exec.
    import subprocess
    done = subprocess.run(["/usr/bin/time", "-f", "%M", *command.split()],
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    return int(done.stderr.split()[-1]) / 1024

def instructions(name, k):
    m = re.search(r"I\s+refs:\s+([\d,]+)", (work / f"{name}.ir{k}").read_text())
    return int(m.group(1).replace(",", "")) if m else float("nan")

rows = []
for name, (floor, *lecterns) in runs.items():
    stats = lambda t: {"min": min(t), "median": statistics.median(t)}
    ir = [instructions(name, k) for k in range(len(lecterns) + 1)] if with_ir else None
    commands = (work / f"{name}.cmds").read_text().splitlines()
    rss = [peak_rss_mb(c) for c in commands]
    rows.append((name, stats(floor), [stats(t) for t in lecterns], ir, rss))
print("pinned to CPU " + sys.argv[4] if sys.argv[4] else "not pinned (--pin CPU for figures to trust)")
for k, b in enumerate(binaries):
    print(f"[{k + 1}] {b}")
ir_head = lambda: f" {'Mi':>7} {'ir':>5}" if with_ir else ""
head = "".join(f" {'[%d] ms' % (k + 1):>9} {'median':>7} {'ratio':>6} {'median':>6}{ir_head()} {'MB':>5}"
               for k in range(len(binaries)))
floor_ir = f" {'Mi':>7}" if with_ir else ""
print(f"{'file':<12} {'floor ms':>9} {'median':>7}{floor_ir} {'MB':>5}{head}")
for name, floor, lecterns, ir, rss in rows:
    cells = ""
    for k, l in enumerate(lecterns):
        cells += (f" {l['min'] * 1e3:9.1f} {l['median'] * 1e3:7.1f}"
                  f" {l['min'] / floor['min']:6.2f} {l['median'] / floor['median']:6.2f}")
        if with_ir:
            cells += f" {ir[k + 1] / 1e6:7.1f} {ir[k + 1] / ir[0]:5.2f}"
        cells += f" {rss[k + 1]:5.1f}"
    fcell = f" {ir[0] / 1e6:7.1f}" if with_ir else ""
    print(f"{name:<12} {floor['min'] * 1e3:9.1f} {floor['median'] * 1e3:7.1f}{fcell} {rss[0]:5.1f}{cells}")
cells = ""
for k in range(len(binaries)):
    g = math.exp(sum(math.log(l[k]["min"] / f["min"]) for _, f, l, _, _ in rows) / len(rows))
    gm = math.exp(sum(math.log(l[k]["median"] / f["median"]) for _, f, l, _, _ in rows) / len(rows))
    cells += f" {'':>9} {'':>7} {g:6.2f} {gm:6.2f}"
    if with_ir:
        gi = math.exp(sum(math.log(ir[k + 1] / ir[0]) for _, _, _, ir, _ in rows) / len(rows))
        cells += f" {'':>7} {gi:5.2f}"
print(f"{'geomean':<12} {'':>9} {'':>7}{' ' * 8 if with_ir else ''}{cells}")
PY
