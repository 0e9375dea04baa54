#!/bin/sh
# Configures (once, or again when the settings changed) and builds into ./build with Ninja: the targets given
# (default: everything), with CMAKE_BUILD_PARALLEL_LEVEL jobs when it is set.
set -eu
cd "$(dirname "$0")/.."
# ccache keys on paths relative to the source folder, so that a clone in another folder (another CI job, a
# worktree) hits what this one cached.
CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(pwd -P)}"
CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
export CCACHE_BASEDIR CCACHE_NOHASHDIR
# run.sh and test.sh build with the same settings, so that either after the other builds only what it lacks, and
# ccache hands one clone's objects to another: warnings are errors in both. CAFE_CMAKE_ARGS adds settings (later
# ones win, e.g. -DCAFE_WERROR=OFF); the build folder is configured again whenever the settings differ from the
# last ones.
settings="-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCAFE_WERROR=ON ${CAFE_CMAKE_ARGS:-}"
if [ ! -f build/build.ninja ] || [ "$(cat build/cafe-settings 2>/dev/null)" != "$settings" ]; then
  # shellcheck disable=SC2086 # the settings are separate words
  cmake -S . -B build $settings
  printf '%s\n' "$settings" > build/cafe-settings
fi
if [ $# -gt 0 ]; then set -- --target "$@"; fi
cmake --build build --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" "$@"
