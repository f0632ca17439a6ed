#!/bin/sh
# Builds lectern with its tests and runs every test (the gtest suite, the CLI,
# the packaging and install checks, the fuzz corpus replay).
# Missing build dependencies are installed when run as root, else named.
# LECTERN_JOBS sets the build and test parallelism (default: all cores).
set -eu
cd "$(dirname "$0")/.."
. tools/require.sh

require cmake command -v cmake
require g++ command -v g++
require make command -v make
require libgtest-dev has_header gtest/gtest.h
require zlib1g-dev has_header zlib.h
require pkgconf command -v pkg-config
require mandoc command -v mandoc
require_done

jobs=${LECTERN_JOBS:-$(nproc)}
cmake --preset default
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"
