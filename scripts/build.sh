#!/bin/sh
# Configures (once) and builds into ./build with Ninja: the targets given (default: everything), with
# CMAKE_BUILD_PARALLEL_LEVEL jobs when it is set.
set -eu
cd "$(dirname "$0")/.."
# ccache keys on paths relative to the source folder, so that a clone in another folder (another CI job, a
# worktree) hits what this one cached.
CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(pwd -P)}"
CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
export CCACHE_BASEDIR CCACHE_NOHASHDIR
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
if [ $# -gt 0 ]; then set -- --target "$@"; fi
cmake --build build --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" "$@"
