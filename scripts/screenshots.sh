#!/bin/sh
# Saves a PNG of every window on a demo cafe into a folder (default: build/screenshots), under a virtual X server.
# Usage: scripts/screenshots.sh [folder]
set -eu
cd "$(dirname "$0")/.."
out="${1:-build/screenshots}"
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build build --target screenshots
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "screenshots: xvfb-run is missing (scripts/install-deps.sh installs the xvfb package)" >&2
  exit 1
fi
mkdir -p "$out"
QT_QPA_PLATFORM=xcb exec xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/screenshots "$out"
