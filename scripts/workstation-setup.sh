#!/bin/sh
# Sets a workstation up so that the customer's desktop user can neither read the client's settings, nor write its
# Local.mdb, nor signal the runner or the client: both run as an OS user of their own. Run as root:
#
#   scripts/workstation-setup.sh --desktop-user NAME --database LOCATOR [--display :0] [--no-start]
#
# It creates the client's user (CLIENT_USER, default zorvane-client) with its folders under STATE (default
# /var/lib/zorvane-client, mode 0700) and its settings (mode 0600), installs the built programs into PREFIX
# (default /opt/zorvane, owned by root), the seat helper's and the runner's systemd units, the polkit rule and the
# desktop's autostart entry that gives the client's user, and no other, access to the display. A database file
# is shared through the group DB_GROUP (default zorvane-db); a PostgreSQL locator goes into the settings as it is.
# ETC (default /etc) is where the units, the rule and the autostart entry go.
set -eu
cd "$(dirname "$0")/.."
CLIENT_USER="${CLIENT_USER:-zorvane-client}"
PREFIX="${PREFIX:-/opt/zorvane}"
STATE="${STATE:-/var/lib/$CLIENT_USER}"
ETC="${ETC:-/etc}"
DB_GROUP="${DB_GROUP:-zorvane-db}"
DESKTOP_USER=""
DATABASE=""
DISPLAY_NAME=":0"
START=yes
while [ $# -gt 0 ]; do
  case "$1" in
    --desktop-user) DESKTOP_USER="$2"; shift 2 ;;
    --database) DATABASE="$2"; shift 2 ;;
    --display) DISPLAY_NAME="$2"; shift 2 ;;
    --no-start) START=no; shift ;;
    *) echo "Unknown argument: $1" >&2; exit 2 ;;
  esac
done
[ "$(id -u)" -eq 0 ] || { echo "Run this as root." >&2; exit 1; }
[ -n "$DESKTOP_USER" ] && [ -n "$DATABASE" ] || { echo "--desktop-user and --database are needed." >&2; exit 2; }
id -u "$DESKTOP_USER" >/dev/null 2>&1 || { echo "No user $DESKTOP_USER." >&2; exit 1; }
[ "$(id -u "$DESKTOP_USER")" -ne 0 ] || { echo "The desktop user must not be root." >&2; exit 1; }

# The client's user: no password, no login shell, a home of its own that nobody else enters.
if ! id -u "$CLIENT_USER" >/dev/null 2>&1; then
  useradd --system --user-group --home-dir "$STATE" --shell /usr/sbin/nologin "$CLIENT_USER"
fi
[ "$CLIENT_USER" != "$DESKTOP_USER" ] || { echo "The client needs a user other than the desktop's." >&2; exit 1; }
install -d -m 0700 -o "$CLIENT_USER" -g "$CLIENT_USER" "$STATE" "$STATE/config" "$STATE/config/Kolm" \
  "$STATE/data" "$STATE/run"
INI="$STATE/config/Kolm/ZorvaneClient.ini"
if [ ! -f "$INI" ]; then
  printf '[General]\nDataBaseName=%s\n' "$DATABASE" > "$INI"
fi
chown "$CLIENT_USER:$CLIENT_USER" "$INI"
chmod 0600 "$INI"

# A database file: the counter's user and the client's share it through a group, nobody else reads it.
case "$DATABASE" in
  postgresql://*|*host=*|*dbname=*) ;;
  *)
    getent group "$DB_GROUP" >/dev/null || groupadd --system "$DB_GROUP"
    usermod -a -G "$DB_GROUP" "$CLIENT_USER"
    DBDIR="$(dirname "$DATABASE")"
    chgrp "$DB_GROUP" "$DBDIR" "$DATABASE"
    chmod g+rwx,g+s,o-rwx "$DBDIR"
    chmod 0660 "$DATABASE"
    for f in "$DATABASE-wal" "$DATABASE-shm"; do
      [ ! -e "$f" ] || { chgrp "$DB_GROUP" "$f"; chmod 0660 "$f"; }
    done ;;
esac

# Holding and releasing the customer's print jobs: CUPS lets the owner of a job and its system group act on it.
if getent group lpadmin >/dev/null; then
  usermod -a -G lpadmin "$CLIENT_USER"
fi
[ "$START" = no ] || command -v xhost >/dev/null || env DEBIAN_FRONTEND=noninteractive apt-get install -y -q x11-xserver-utils

# The programs belong to root: neither the customer nor the client's user can replace what the runner starts.
install -d -m 0755 "$PREFIX/bin"
for p in ZorvaneClient ZorvaneRunner ZorvaneSeat; do
  install -m 0755 -o root -g root "build/bin/$p" "$PREFIX/bin/$p"
done

fill() {
  sed -e "s|@PREFIX@|$PREFIX|g" -e "s|@CLIENT_USER@|$CLIENT_USER|g" -e "s|@DESKTOP_USER@|$DESKTOP_USER|g" \
      -e "s|@STATE@|$STATE|g" -e "s|@DISPLAY@|$DISPLAY_NAME|g" "$1"
}
if [ -d $ETC/polkit-1/rules.d ] || [ -d /usr/share/polkit-1 ]; then
  install -d -m 0755 "$ETC/polkit-1/rules.d"
  fill scripts/workstation/50-zorvane-client.rules > "$ETC/polkit-1/rules.d/50-zorvane-client.rules"
fi
install -d -m 0755 "$ETC/xdg/autostart" "$ETC/systemd/system"
fill scripts/workstation/zorvane-xhost.desktop > "$ETC/xdg/autostart/zorvane-xhost.desktop"
fill scripts/workstation/zorvane-seat.service > "$ETC/systemd/system/zorvane-seat.service"
fill scripts/workstation/zorvane-runner.service > "$ETC/systemd/system/zorvane-runner.service"
echo "Client user $CLIENT_USER, folders under $STATE, programs in $PREFIX/bin."
if [ "$START" = yes ] && [ -d /run/systemd/system ]; then
  systemctl daemon-reload
  systemctl enable --now zorvane-seat.service zorvane-runner.service
  echo "The seat helper and the runner run; the client shows once $DESKTOP_USER's desktop has started."
fi
