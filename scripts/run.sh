#!/bin/sh
# Installs what is missing, builds the programs (not the tests), creates the local SQLite cafe database if missing,
# and starts the counter program Zorvane on it. `run.sh client` starts a workstation (ZorvaneRunner, which starts
# ZorvaneClient) beside that database instead; `balance`, `display`, `diagnosis` and `mail` start KolmBalance,
# KolmDisplay, KolmDiagnosis and KolmMail. CAFE_DATA chooses the database's folder (default ~/.local/share/cafe).
set -eu
cd "$(dirname "$0")/.."
MODE="${1:-counter}"
case "$MODE" in
  counter|client|balance|display|diagnosis|mail) ;;
  *) echo "Usage: scripts/run.sh [counter|client|balance|display|diagnosis|mail]" >&2; exit 2 ;;
esac
./scripts/install-deps.sh
if [ ! -f build/build.ninja ] || [ ! -x build/bin/Zorvane ]; then
  echo "Building the programs for the first time: this takes several minutes."
fi
./scripts/build.sh programs
DATA="${CAFE_DATA:-$HOME/.local/share/cafe}"
mkdir -p "$DATA"
[ -f "$DATA/Cafe.db" ] || build/bin/createcafedb "$DATA/Cafe.db"
echo "Cafe database ready: $DATA/Cafe.db"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "The programs need a graphical display, and there is none here (DISPLAY and WAYLAND_DISPLAY are not set)." >&2
  echo "Run scripts/run.sh again from a desktop session. The programs are built; nothing was started." >&2
  exit 1
fi
export CAFE_DATA="$DATA"
case "$MODE" in
  counter) exec build/bin/Zorvane ;;
  balance) exec build/bin/KolmBalance ;;
  display) exec build/bin/KolmDisplay ;;
  diagnosis) exec build/bin/KolmDiagnosis ;;
  mail) exec build/bin/KolmMail ;;
esac

# The workstation keeps its settings, Local.mdb and lock-down record in a folder of its own, so the desktop's
# own settings and lock-down keys stay untouched.
WS="$DATA/workstation"
mkdir -p "$WS/config/Kolm" "$WS/data"
INI="$WS/config/Kolm/ZorvaneClient.ini"
if ! { [ -f "$INI" ] && grep -q '^DataBaseName=' "$INI"; }; then
  if [ -f "$INI" ] && grep -q '^\[General\]' "$INI"; then
    sed -i "/^\[General\]\$/a DataBaseName=$DATA/Cafe.db" "$INI"
  else
    printf '[General]\nDataBaseName=%s\n' "$DATA/Cafe.db" >> "$INI"
  fi
fi
chmod 600 "$INI"
echo "Workstation folder: $WS"
echo "The client runs as your own user, for trying it out; a workstation for customers runs it as a user of its"
echo "own: see \"A workstation for customers\" in README.md (scripts/workstation-setup.sh)."
export XDG_CONFIG_HOME="$WS/config" XDG_DATA_HOME="$WS/data" GSETTINGS_BACKEND=keyfile
./scripts/staff-password.sh "$INI" build/bin/ZorvaneClient ||
  echo "No staff password stored: the staff door stays closed until one is set (run this script again)." >&2
exec build/bin/ZorvaneRunner
