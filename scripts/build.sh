#!/bin/sh
# Configures (once, or again with CAFE_CMAKE_ARGS) and builds into ./build with Ninja: the targets given
# (default: everything), with CMAKE_BUILD_PARALLEL_LEVEL jobs when it is set.
set -eu
cd "$(dirname "$0")/.."
# ccache keys on paths relative to the source folder, so that a clone in another folder (another CI job, a
# worktree) hits what this one cached.
CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(pwd -P)}"
CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
export CCACHE_BASEDIR CCACHE_NOHASHDIR
# CAFE_CMAKE_ARGS (for example -DCAFE_WERROR=ON) configures the build folder again with those settings.
if [ ! -f build/build.ninja ] || [ -n "${CAFE_CMAKE_ARGS:-}" ]; then
  # shellcheck disable=SC2086 # the settings are separate words
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${CAFE_CMAKE_ARGS:-}
fi
if [ $# -gt 0 ]; then set -- --target "$@"; fi
cmake --build build --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" "$@"
