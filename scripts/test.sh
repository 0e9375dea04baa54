#!/bin/sh
# Installs what is missing, builds everything, and runs every test (CMAKE_BUILD_PARALLEL_LEVEL jobs when set).
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/check-layers.sh
./scripts/build.sh
ctest --test-dir build --output-on-failure --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
