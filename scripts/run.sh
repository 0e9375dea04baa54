#!/bin/sh
# Installs what is missing, builds, creates the local SQLite cafe database if missing, and starts the counter
# program Zorvane on it. CAFE_DATA chooses the database's folder (default ~/.local/share/cafe).
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
DATA="${CAFE_DATA:-$HOME/.local/share/cafe}"
mkdir -p "$DATA"
[ -f "$DATA/Cafe.db" ] || build/bin/createcafedb "$DATA/Cafe.db"
echo "Cafe database ready: $DATA/Cafe.db"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Zorvane needs a graphical display, and there is none here (DISPLAY and WAYLAND_DISPLAY are not set)." >&2
  echo "Run scripts/run.sh again from a desktop session. Everything is built; nothing was started." >&2
  exit 1
fi
export CAFE_DATA="$DATA"
exec build/bin/Zorvane
