#!/bin/sh
# Builds lectern with its tests and runs every test (the gtest suite, the CLI,
# the packaging and install checks, the fuzz corpus replay), then the Python
# package's tests with Debian's python3.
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
has_module() { /usr/bin/python3 -c "import $1"; }
require python3 test -x /usr/bin/python3
require python3-pytest has_module pytest
require python3-pip has_module pip
require python3-setuptools has_module setuptools
require python3-dask has_module dask.bag
require python3-distributed has_module distributed
require python3-tqdm has_module tqdm
require python3-pandas has_module pandas
# The C++ header is compiled with clang++ as well as with g++.
require clang command -v clang++
# The Python wheel and sdist, built offline and installed into a fresh venv.
require python3-venv has_module ensurepip
require python3-build has_module build
require python3-wheel has_module wheel
require binutils command -v objdump
# The JavaScript package (js/): emscripten builds its WebAssembly module,
# Node runs its tests and Chromium those of the web page.
require emscripten command -v emcc
require nodejs command -v node
require npm command -v npm
require chromium command -v chromium
require_done

jobs=${LECTERN_JOBS:-$(nproc)}
cmake --preset default
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"
CMAKE_BUILD_PARALLEL_LEVEL=$jobs /usr/bin/python3 -m pytest -q python/tests

# The JavaScript package: its WebAssembly module, then its tests against the
# CLI just built (every function, the pool, the packed tarball, and the web
# page in headless Chromium).
cmake --preset wasm
cmake --build --preset wasm -j "$jobs"
(cd js && npm ci --no-audit --no-fund --loglevel=error && LECTERN_CLI=../build/lectern node --test test/)
