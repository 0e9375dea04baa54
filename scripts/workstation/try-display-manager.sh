#!/bin/sh
# Tries the display manager's hook for real on a machine without a screen or systemd (a container, a VM): runs
# LightDM, XDM or SDDM as root in the foreground on a private system bus, with Xvfb standing in for Xorg, logs a
# throw-away customer in, and checks that the client's user reaches the display through the grant and keeps it
# against the customer's `xhost -SI:localuser:...` and `xhost -`, also after a log-out restarts the X server.
# Run as root after `workstation-setup.sh ... --display :N --no-start` (its hook and the display manager's
# configuration are what is tried), with the display manager, xvfb, x11-xserver-utils, x11-apps, xdotool and
# openbox installed (none of them is the project's):
#
#   scripts/workstation/try-display-manager.sh lightdm|xdm|sddm
#
# It leaves the machine as it found it: its configuration files, user, bus and processes go at the end.
set -eu
DM="${1:-}"
PREFIX="${PREFIX:-/opt/zorvane}"
CLIENT_USER="${CLIENT_USER:-zorvane-client}"
GRANT_DIR="${GRANT_DIR:-/run/zorvane-display}"
case "$DM" in lightdm|xdm|sddm) ;; *) echo "Usage: $0 lightdm|xdm|sddm" >&2; exit 2 ;; esac
[ "$(id -u)" -eq 0 ] || { echo "Run this as root." >&2; exit 1; }
for t in "$DM" Xvfb dbus-daemon xauth xhost xdpyinfo xlsclients xlogo xdotool openbox-session setpriv; do
  command -v "$t" >/dev/null || { echo "Missing: $t" >&2; exit 1; }
done
HOOK="$PREFIX/bin/zorvane-display-grant"
[ -x "$HOOK" ] || { echo "No $HOOK: run workstation-setup.sh first." >&2; exit 1; }
id -u "$CLIENT_USER" >/dev/null 2>&1 || { echo "No user $CLIENT_USER: run workstation-setup.sh first." >&2; exit 1; }
DISPLAY_NAME="$(sed -n "s/^WANTED='\(:[0-9]*\)'$/\1/p" "$HOOK")"
NUMBER="${DISPLAY_NAME#:}"
[ -n "$NUMBER" ] || { echo "$HOOK names no display." >&2; exit 1; }
[ ! -e "/tmp/.X$NUMBER-lock" ] && [ ! -e "/tmp/.X11-unix/X$NUMBER" ] ||
  { echo "Display $DISPLAY_NAME is taken: run workstation-setup.sh with another --display." >&2; exit 1; }
case "$DM" in
  lightdm) TRIAL=/etc/lightdm/lightdm.conf.d/10-zorvane-try.conf ;;
  sddm) TRIAL=/etc/sddm.conf.d/10-zorvane-try.conf ;;
  xdm) TRIAL="" ;;
esac
[ -z "$TRIAL" ] || [ ! -e "$TRIAL" ] || { echo "$TRIAL exists: a trial runs, or was cut off (remove it)." >&2; exit 1; }

WORK="$(mktemp -d /tmp/zorvane-try.XXXXXX)"
chmod 0755 "$WORK"
CUSTOMER="ztry$$"
PASSWORD="$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')"
BUS="" DMPID=""
cleanup() {
  trap '' INT TERM
  set +e
  if [ -n "$DMPID" ]; then
    kill "$DMPID" 2>/dev/null
    while kill -0 "$DMPID" 2>/dev/null; do sleep 0.2; done
    # What the display manager left in its session (LightDM's greeter session keeps on).
    for p in $(ps -o pid= -s "$DMPID"); do kill -KILL "$p" 2>/dev/null; done
  fi
  [ -z "$BUS" ] || kill "$BUS" 2>/dev/null
  [ -z "$TRIAL" ] || rm -f "$TRIAL"
  if id -u "$CUSTOMER" >/dev/null 2>&1; then
    for p in $(pgrep -U "$CUSTOMER"); do kill -KILL "$p" 2>/dev/null; done
    userdel --remove "$CUSTOMER" 2>/dev/null
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
useradd --create-home --shell /bin/sh "$CUSTOMER"
printf '%s:%s\n' "$CUSTOMER" "$PASSWORD" | chpasswd

# Xorg's stand-in: what the display manager passes, less the console's arguments, on the display set up.
cat > "$WORK/X" <<EOF
#!/bin/sh
printf '%s\n' "\$*" >> "$WORK/x-arguments"
explicit=""
for a; do
  shift
  case "\$a" in vt[0-9]*|-novtswitch|-keeptty|-sharevts) ;; :[0-9]*) explicit=1; set -- "\$@" "\$a" ;; *) set -- "\$@" "\$a" ;; esac
done
[ -n "\$explicit" ] || set -- "$DISPLAY_NAME" "\$@"
exec Xvfb "\$@" -screen 0 1024x768x24
EOF
chmod 0755 "$WORK/X"

# The display managers find logind, accounts and themselves on the system bus: a private one, so that nothing
# else on the machine sees it.
mkdir "$WORK/bus"
dbus-daemon --config-file=/usr/share/dbus-1/system.conf --address="unix:path=$WORK/bus/socket" --nofork \
  --nopidfile --print-address=1 > "$WORK/bus/address" 2>/dev/null &
BUS=$!
until [ -s "$WORK/bus/address" ]; do kill -0 "$BUS" || exit 1; sleep 0.1; done
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$WORK/bus/socket"

case "$DM" in
  lightdm)
    printf '[LightDM]\nminimum-display-number=%s\n[Seat:*]\nxserver-command=%s\nautologin-user=%s\nautologin-session=openbox\n' \
      "$NUMBER" "$WORK/X" "$CUSTOMER" > "$TRIAL"
    setsid lightdm > "$WORK/dm.log" 2>&1 & DMPID=$! ;;
  sddm)
    printf '[Autologin]\nUser=%s\nSession=openbox\n[X11]\nServerPath=%s\n' "$CUSTOMER" "$WORK/X" > "$TRIAL"
    setsid sddm > "$WORK/dm.log" 2>&1 & DMPID=$! ;;
  xdm)
    # A copy of the system's configuration whose only server is the stand-in; Xsetup and the rest are the system's.
    sed -e "s|^DisplayManager.servers:.*|DisplayManager.servers: $WORK/Xservers|" \
      -e "s|^DisplayManager.errorLogFile:.*|DisplayManager.errorLogFile: $WORK/dm.log|" \
      -e "s|^DisplayManager.pidFile:.*|DisplayManager.pidFile: $WORK/xdm.pid|" /etc/X11/xdm/xdm-config > "$WORK/xdm-config"
    printf '%s local %s %s vt7 -nolisten tcp\n' "$DISPLAY_NAME" "$WORK/X" "$DISPLAY_NAME" > "$WORK/Xservers"
    setsid xdm -nodaemon -config "$WORK/xdm-config" > /dev/null 2>&1 & DMPID=$! ;;
esac

GRANT="$GRANT_DIR/Xauthority"
FAILED=0
check() { # WHAT, then a command that succeeds when it holds
  what="$1"; shift
  if "$@"; then echo "held: $what"; else echo "FAILED: $what"; FAILED=1; fi
}
CLIENT_ENV="env -i PATH=/usr/bin:/bin DISPLAY=$DISPLAY_NAME XAUTHORITY=$GRANT"
# shellcheck disable=SC2086 # the environment is separate words
as_client() { setpriv --reuid="$CLIENT_USER" --regid="$CLIENT_USER" --init-groups -- $CLIENT_ENV "$@"; }
as_customer() { setpriv --reuid="$CUSTOMER" --regid="$CUSTOMER" --init-groups -- env -i PATH=/usr/bin:/bin HOME="/home/$CUSTOMER" DISPLAY="$DISPLAY_NAME" XAUTHORITY="/home/$CUSTOMER/.Xauthority" "$@"; }
# Waits up to two minutes for a command to succeed.
wait_for() {
  i=0
  until "$@" >/dev/null 2>&1; do
    i=$((i + 1)); [ "$i" -lt 600 ] || return 1
    kill -0 "$DMPID" 2>/dev/null || return 1
    sleep 0.2
  done
}
server_auth() { sed -n 's/.* -auth \([^ ]*\).*/\1/p' "$WORK/x-arguments" | tail -n 1; }
grant_changed() { [ -f "$GRANT" ] && [ "$(stat -c %Y.%i "$GRANT")" != "$1" ]; }
session_runs() { pgrep -u "$CUSTOMER" -x openbox; }
grant_is_safe() { [ "$(stat -c '%U %a %h %F' "$GRANT")" = "$CLIENT_USER 400 1 regular file" ]; }
customer_cannot_read() { ! as_customer cat "$GRANT" >/dev/null 2>&1; }
client_reaches() { as_client xdpyinfo >/dev/null 2>&1; }
logo_shown() { as_client xlsclients 2>/dev/null | grep -q xlogo; }
customer_revokes() { as_customer xhost -SI:localuser:"$CLIENT_USER" >/dev/null && as_customer xhost - >/dev/null; }
type_at_greeter() { DISPLAY="$DISPLAY_NAME" XAUTHORITY="$(server_auth)" xdotool "$@"; }

before="$(stat -c %Y.%i "$GRANT" 2>/dev/null || echo none)"
check "the display manager ran the hook, which handed the cookie over" wait_for grant_changed "$before"
if [ "$DM" = xdm ]; then
  # No automatic login in XDM: the customer types at its greeter.
  wait_for client_reaches
  type_at_greeter type --delay 20 "$CUSTOMER" && type_at_greeter key Return && sleep 0.5 &&
    type_at_greeter type --delay 20 "$PASSWORD" && type_at_greeter key Return
fi
check "the customer's session started" wait_for session_runs
check "the grant is $CLIENT_USER's, mode 0400, one name, no link" grant_is_safe
check "the customer cannot read the grant" customer_cannot_read
check "$CLIENT_USER reaches the display" client_reaches
# shellcheck disable=SC2086
setpriv --reuid="$CLIENT_USER" --regid="$CLIENT_USER" --init-groups -- $CLIENT_ENV xlogo -geometry 40x40+0+0 >/dev/null 2>&1 &
LOGO=$!
check "a program of $CLIENT_USER is on the display" wait_for logo_shown
as_customer xhost +SI:localuser:"$CLIENT_USER" > /dev/null 2>&1 || true
check "the customer's xhost -SI:localuser:$CLIENT_USER and xhost - ran" customer_revokes
check "$CLIENT_USER still reaches the display" client_reaches
check "its program is still on the display" logo_shown
kill "$LOGO" 2>/dev/null || true

# The customer logs out: the display manager starts the X server anew, with a new cookie, and runs the hook again.
before="$(stat -c %Y.%i "$GRANT")"
for p in $(pgrep -u "$CUSTOMER" -x openbox); do kill "$p"; done
check "after the log-out the hook handed the new server's cookie over" wait_for grant_changed "$before"
check "$CLIENT_USER reaches the new server" wait_for client_reaches
echo "The display manager's log: $WORK/dm.log (removed at the end); X server arguments: $(tail -n 1 "$WORK/x-arguments")"
[ "$FAILED" -eq 0 ] && echo "$DM: every check held." || echo "$DM: some checks failed."
exit "$FAILED"
