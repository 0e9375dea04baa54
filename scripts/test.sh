#!/bin/sh
# Installs what is missing, builds everything, and runs every test (CMAKE_BUILD_PARALLEL_LEVEL jobs when set).
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/check-layers.sh
./scripts/build.sh
# Many tests wait on servers, timers and windows rather than compute, so a few more run at once than there are cores.
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
ctest --test-dir build --output-on-failure --parallel "$((jobs + 2))"
