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
# The pictures show what a German cafe sees. Without that locale on the system it is generated into the build
# folder (Debian's locales package holds its sources), which needs no rights.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  if [ ! -d build/locale/de_DE.UTF-8 ]; then
    mkdir -p build/locale
    localedef -i de_DE -f UTF-8 "$PWD/build/locale/de_DE.UTF-8"
  fi
  export LOCPATH="$PWD/build/locale"
fi
export LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 LANGUAGE=de
# Under a window manager (openbox, when installed), as at the counter: a window that does not fit its frame into the
# screen shows in the pictures taken from the screen.
export QT_QPA_PLATFORM=xcb
exec xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
  wm=""
  if command -v openbox >/dev/null 2>&1; then
    openbox --sm-disable >/dev/null 2>&1 &
    wm=$!
    tries=0
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" || [ $tries -ge 100 ]; do
      tries=$((tries + 1))
      sleep 0.1
    done
  fi
  build/bin/screenshots "$1"
  rc=$?
  if [ -n "$wm" ]; then kill "$wm"; fi
  exit $rc
' screenshots "$out"
