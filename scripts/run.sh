#!/bin/sh
# Installs what is missing, builds the programs (not the tests), creates the local SQLite cafe database if missing,
# and starts the counter program Zorvane on it. `run.sh client` starts a workstation (ZorvaneRunner, which starts
# ZorvaneClient) beside that database instead, in a window of its own; `balance`, `display`, `diagnosis` and `mail` start KolmBalance,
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

# On a desktop the workstation locks a nested X server's window of its own (Xephyr, under openbox), not the desktop:
# the counter beside it stays in use, and its keys stay its own.
if [ -z "${DISPLAY:-}" ]; then
  echo "The workstation needs an X display to open its own window in (DISPLAY is not set)." >&2
  exit 1
fi
if ! command -v Xephyr >/dev/null 2>&1; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "Installing: xserver-xephyr (the workstation's own window)"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends xserver-xephyr
fi
NUMBER="$WS/nested-display"
rm -f "$NUMBER"
# The nested server names its display itself (-displayfd), so no other one's number is taken; it never grabs the
# desktop's keyboard (-no-host-grab).
Xephyr -displayfd 3 -nolisten tcp -no-host-grab -resizeable -title "ZorvaneClient (Test)" \
  -screen "${CAFE_CLIENT_SCREEN:-1024x768}" 3>"$NUMBER" 2>"$WS/nested-x.log" &
XEPHYR=$!
WM=""
RUNNER=""
stop_nested() {
  [ -n "$RUNNER" ] && kill "$RUNNER" 2>/dev/null || true
  [ -n "$WM" ] && kill "$WM" 2>/dev/null || true
  kill "$XEPHYR" 2>/dev/null || true
}
trap stop_nested EXIT
trap 'exit 130' INT TERM
tries=0
while [ ! -s "$NUMBER" ]; do
  tries=$((tries + 1))
  if [ "$tries" -gt 100 ] || ! kill -0 "$XEPHYR" 2>/dev/null; then
    echo "The workstation's own X server did not start (see $WS/nested-x.log)." >&2
    exit 1
  fi
  sleep 0.2
done
export DISPLAY=":$(head -n 1 "$NUMBER")"
unset WAYLAND_DISPLAY
echo "The workstation runs in its own window (display $DISPLAY); close it, or \"Terminate Client\", to end it."
if command -v openbox >/dev/null 2>&1; then
  openbox >/dev/null 2>&1 &
  WM=$!
fi
build/bin/ZorvaneRunner &
RUNNER=$!
# Whichever ends first ends the other: the window closed (the runner would start the client again and again on a
# display that is gone), or the client terminated with its runner.
while kill -0 "$RUNNER" 2>/dev/null && kill -0 "$XEPHYR" 2>/dev/null; do
  sleep 1
done
