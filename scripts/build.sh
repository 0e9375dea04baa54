#!/bin/sh
# Configures (once) and builds into ./build with Ninja.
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
cmake --build build --parallel "$(nproc)"
