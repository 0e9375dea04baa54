#!/bin/sh
# Installs what is missing, builds, and runs the system's main job on a local SQLite cafe database.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
DATA="${CAFE_DATA:-$HOME/.local/share/cafe}"
mkdir -p "$DATA"
if [ -x build/bin/createcafedb ]; then
  [ -f "$DATA/Cafe.db" ] || build/bin/createcafedb "$DATA/Cafe.db"
  echo "Cafe database ready: $DATA/Cafe.db"
fi
echo "Built programs are under build/. The counter program and the workstation client are not built yet."
