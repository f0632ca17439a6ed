#!/bin/sh
# Rebuilds the fuzz seed corpus in fuzz/corpus/ from tools/make_fuzz_seeds.cpp.
# Usage: tools/make-fuzz-seeds.sh [BUILD_DIR]   (default: build)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
cmake -S . -B "$build" -DLECTERN_TESTS=ON >/dev/null
cmake --build "$build" --target make_fuzz_seeds -j "${LECTERN_JOBS:-4}"
"$build/tests/make_fuzz_seeds" fuzz/corpus
