#!/bin/sh
# Installs what is missing, builds everything, and runs every test (CMAKE_BUILD_PARALLEL_LEVEL jobs when set).
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/check-layers.sh
# A warning in the project's own code fails the build, here as in run.sh (scripts/build.sh).
./scripts/build.sh
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
# The benchmarks and the screenshot tool are no tests; they are built here only where cores are to spare, so
# that they keep compiling without a two-core machine paying for them.
if [ "$jobs" -ge 4 ]; then ./scripts/build.sh extras; fi
# Many tests wait on servers, timers and windows rather than compute, so a few more run at once than there are cores.
ctest --test-dir build --output-on-failure --parallel "$((jobs + 2))"
