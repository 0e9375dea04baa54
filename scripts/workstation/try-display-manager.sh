#!/bin/sh
# Tries the desktop user's automatic login for real on a machine without a screen or systemd (a container, a VM):
# runs LightDM or SDDM as root in the foreground on a private system bus, with Xvfb standing in for Xorg, with the
# lines the set-up writes for that display manager, a throw-away desktop user and client user, and the built seat
# helper started as its unit starts it (in a group of its own, on sockets in a temporary folder). Standing in for
# the client, it sends BEGIN and ENDALL twice and checks that under the lock no desktop runs and the session waits,
# that a customer's desktop runs in the helper's group, that after ENDALL no process of the customer is left and
# his files are gone, and that the display manager's session stays (the same waiting process, the same X server,
# no greeter) while each customer gets a fresh desktop, and that a copy of a customer's X cookie opens the display to
# another user during his session and no more after it. Then a customer kills that session as he could: LightDM runs
# the set-up's greeter, which logs the desktop user in again (SDDM does so by itself), or else the helper ends his
# desktop and restarts the display manager (here: the trial's stand-in for systemctl); it checks that no greeter but
# the set-up's ran, says which way the session came back, and that the next customer is served. Last a customer
# kills it and plants the lock file of the display the moment its X server has ended: the computer is out of order
# until the display manager is back on the trial's display.
# Run as root from a built tree, with the display manager, xvfb, openbox and python3 installed (none of them is the
# project's):
#
#   scripts/workstation/try-display-manager.sh lightdm|sddm
#
# It leaves the machine as it found it: its configuration file, users, bus, groups and processes go at the end.
set -eu
DM="${1:-}"
cd "$(dirname "$0")/../.."
BUILT="${BUILT:-build/bin}"
DISPLAY_NAME="${DISPLAY_NAME:-:57}"
NUMBER="${DISPLAY_NAME#:}"
case "$DM" in lightdm|sddm) ;; *) echo "Usage: $0 lightdm|sddm" >&2; exit 2 ;; esac
[ "$(id -u)" -eq 0 ] || { echo "Run this as root." >&2; exit 1; }
for t in "$DM" Xvfb dbus-daemon openbox-session setpriv xauth xprop /usr/bin/python3; do
  command -v "$t" >/dev/null || { echo "Missing: $t" >&2; exit 1; }
done
for p in ZorvaneSeat ZorvaneSessionGate ZorvaneGreeter; do
  [ -x "$BUILT/$p" ] || { echo "No $BUILT/$p: build it first." >&2; exit 1; }
done
[ ! -e "/tmp/.X$NUMBER-lock" ] && [ ! -e "/tmp/.X11-unix/X$NUMBER" ] ||
  { echo "Display $DISPLAY_NAME is taken: give another DISPLAY_NAME." >&2; exit 1; }
CGROUPS="$(awk '$9 == "cgroup2" { print $5; exit }' /proc/self/mountinfo)"
[ -n "$CGROUPS" ] || { echo "No cgroup v2 mounted." >&2; exit 1; }
case "$DM" in
  lightdm) TRIAL=/etc/lightdm/lightdm.conf.d/10-zorvane-try.conf ;;
  sddm) TRIAL=/etc/sddm.conf.d/10-zorvane-try.conf ;;
esac
# LightDM's log says which greeter it ran.
DM_OPTIONS=""
[ "$DM" != lightdm ] || DM_OPTIONS=--debug
TRIAL_DIR=""
[ -d "$(dirname "$TRIAL")" ] || TRIAL_DIR="$(dirname "$TRIAL")"
install -d -m 0755 "$(dirname "$TRIAL")"
[ ! -e "$TRIAL" ] || { echo "$TRIAL exists: a trial runs, or was cut off (remove it)." >&2; exit 1; }

WORK="$(mktemp -d /tmp/zorvane-try.XXXXXX)"
chmod 0755 "$WORK"
DESKTOP="ztry$$d"
CLIENT="ztry$$c"
GROUP="$CGROUPS/zorvane-try-$$"
BUS="" DMPID="" SEAT=""
cleanup() {
  trap '' INT TERM
  set +e
  # The helper first: it would restart the display manager.
  if [ -n "$SEAT" ]; then
    kill "$SEAT" 2>/dev/null
    while kill -0 "$SEAT" 2>/dev/null; do sleep 0.2; done
  fi
  DMPID="$(cat "$WORK/dm.pid" 2>/dev/null)"
  if [ -n "$DMPID" ]; then
    kill "$DMPID" 2>/dev/null
    while kill -0 "$DMPID" 2>/dev/null; do sleep 0.2; done
    # What the display manager left in its session.
    for p in $(ps -o pid= -s "$DMPID"); do kill -KILL "$p" 2>/dev/null; done
  fi
  [ -z "$BUS" ] || kill "$BUS" 2>/dev/null
  rm -f "$TRIAL"
  [ -z "$TRIAL_DIR" ] || rmdir "$TRIAL_DIR"
  # Xvfb ended by force leaves its lock.
  pgrep -f "^Xvfb $DISPLAY_NAME " >/dev/null || rm -f "/tmp/.X$NUMBER-lock" "/tmp/.X11-unix/X$NUMBER"
  for u in "$DESKTOP" "$CLIENT"; do
    id -u "$u" >/dev/null 2>&1 || continue
    for p in $(pgrep -U "$u"); do kill -KILL "$p" 2>/dev/null; done
    userdel --remove "$u" 2>/dev/null
  done
  rm -rf "/var/lib/lightdm-data/$DESKTOP"
  # The customer's groups, below the helper's, are gone with the helper's ENDALL; what a cut-off run left goes too.
  [ ! -d "$GROUP" ] || find "$GROUP" -depth -type d -exec rmdir {} \; 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
useradd --create-home --shell /bin/sh "$DESKTOP"
useradd --system --no-create-home --shell /usr/sbin/nologin "$CLIENT"
DESKTOP_UID="$(id -u "$DESKTOP")"
HOME_DIR="$(getent passwd "$DESKTOP" | cut -d: -f6)"

# The programs as the set-up installs them: root's, side by side, the session script naming this trial's socket.
install -d -m 0755 "$WORK/bin" "$WORK/run"
install -m 0755 "$BUILT/ZorvaneSeat" "$BUILT/ZorvaneSessionGate" "$BUILT/ZorvaneGreeter" scripts/workstation/zorvane-home-reset \
  "$WORK/bin"
sed -e "s|@PREFIX@|$WORK|g" -e "s|/run/zorvane/desktop.sock|$WORK/run/desktop.sock|g" -e "s|@SESSION@|openbox-session|g" \
  scripts/workstation/zorvane-session > "$WORK/bin/zorvane-session"
chmod 0755 "$WORK/bin/zorvane-session"
# The display manager's hook, which hands the server's cookie to the client's user and so to the helper.
sed -e "s|@CLIENT_USER@|$CLIENT|g" -e "s|@GRANT_DIR@|$WORK/grant|g" -e "s|@DISPLAY@|$DISPLAY_NAME|g" \
  scripts/workstation/zorvane-display-grant > "$WORK/bin/zorvane-display-grant"
chmod 0755 "$WORK/bin/zorvane-display-grant"
install -d -m 0755 "$WORK/template"
cp -R /etc/skel/. "$WORK/template"

# Xorg's stand-in: what the display manager passes, less the console's arguments, on the trial's display.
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

# The display manager, started by the trial and again by the helper's restart (systemctl's stand-in) in the
# trial's own group, not the helper's; each restart is counted.
ORIGIN="$CGROUPS$(sed -n 's/^0:://p' /proc/self/cgroup)"
cat > "$WORK/restart-dm" <<EOF
#!/bin/sh
[ "\$1" = start ] || echo restart >> "$WORK/restarts"
echo \$\$ > "$ORIGIN/cgroup.procs"
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$WORK/bus/socket"
old="\$(cat "$WORK/dm.pid" 2>/dev/null)"
if [ -n "\$old" ]; then
  kill "\$old" 2>/dev/null
  while kill -0 "\$old" 2>/dev/null; do sleep 0.2; done
  for p in \$(ps -o pid= -s "\$old"); do kill -KILL "\$p" 2>/dev/null; done
fi
setsid $DM $DM_OPTIONS >> "$WORK/dm.log" 2>&1 < /dev/null &
echo \$! > "$WORK/dm.pid"
EOF
chmod 0755 "$WORK/restart-dm"

# The seat helper as its unit starts it: in a group of its own (Delegate=yes), before the display manager.
mkdir "$GROUP"
sh -c 'echo $$ > "$1/cgroup.procs" && shift && exec "$@"' - "$GROUP" "$WORK/bin/ZorvaneSeat" \
  --socket "$WORK/run/seat.sock" --client-user "$CLIENT" --desktop-user "$DESKTOP" \
  --desktop-socket "$WORK/run/desktop.sock" --display-restart "$WORK/restart-dm" --display-restart-after 10 \
  --home-template "$WORK/template" --desktop-env "DISPLAY=$DISPLAY_NAME" \
  --display "$DISPLAY_NAME" --display-authority "$WORK/grant/Xauthority" \
  > "$WORK/seat.log" 2>&1 &
SEAT=$!

# The display managers find logind, accounts and themselves on the system bus: a private one, so that nothing
# else on the machine sees it, with the set-up's policy for the desktop user.
mkdir "$WORK/bus" "$WORK/bus/system.d"
sed -e "s|@DESKTOP_USER@|$DESKTOP|g" scripts/workstation/zorvane-display-manager-bus.conf > "$WORK/bus/system.d/zorvane-client.conf"
printf '<busconfig>\n<include>/usr/share/dbus-1/system.conf</include>\n<includedir>%s</includedir>\n</busconfig>\n' \
  "$WORK/bus/system.d" > "$WORK/bus/system.conf"
dbus-daemon --config-file="$WORK/bus/system.conf" --address="unix:path=$WORK/bus/socket" --nofork \
  --nopidfile --print-address=1 > "$WORK/bus/address" 2>/dev/null &
BUS=$!
until [ -s "$WORK/bus/address" ]; do kill -0 "$BUS" || exit 1; sleep 0.1; done
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$WORK/bus/socket"

FAILED=0
not() { ! "$@"; }
check() { # WHAT, then a command that succeeds when it holds
  what="$1"; shift
  if "$@"; then echo "held: $what"; else echo "FAILED: $what"; FAILED=1; fi
}
# Waits up to a minute for a command to succeed.
wait_for() {
  i=0
  until "$@" >/dev/null 2>&1; do
    i=$((i + 1)); [ "$i" -lt 600 ] || return 1
    kill -0 "$SEAT" 2>/dev/null || return 1
    sleep 0.2
  done
}
# The client's request on the seat socket, as the client's user; prints the answer.
ask() {
  setpriv --reuid="$CLIENT" --regid="$CLIENT" --init-groups -- env -i /usr/bin/python3 -c '
import socket, sys
s = socket.socket(socket.AF_UNIX)
s.connect(sys.argv[1])
s.sendall(sys.argv[2].encode() + b"\n")
print(s.makefile().read().strip())' "$WORK/run/seat.sock" "$1"
}
helper_listens() { [ -S "$WORK/run/seat.sock" ] && [ -S "$WORK/run/desktop.sock" ]; }
gates() { pgrep -U "$DESKTOP" -f "^$WORK/bin/ZorvaneSessionGate "; }
gate_waits() { [ -n "$(gates)" ]; }
desktop_pids() { pgrep -U "$DESKTOP" -x openbox; }
desktop_runs() { [ -n "$(desktop_pids)" ]; }
no_desktop() { [ -z "$(desktop_pids)" ]; }
in_customer_group() {
  for p in $(desktop_pids); do
    grep -q "^0::.*/zorvane-try-$$/zorvane-desktop-$DESKTOP_UID/customer\$" "/proc/$p/cgroup" || return 1
  done
}
# Every process of the desktop user is a session that waits: nothing of the customer is left.
# Ended processes that no init reaps (a container's first process may not) run no more and do not count.
running() { ps -o pid=,stat= -U "$DESKTOP" | awk '$2 !~ /^Z/ { print $1 }' | sort; }
only_gates() {
  [ "$(running)" = "$(gates | sort)" ] || { ps -o pid,ppid,lstart,args -U "$DESKTOP"; return 1; }
}
server_pid() { pgrep -f "^Xvfb $DISPLAY_NAME " | head -n 1; }
no_greeter() { ! ps -e -o user= | grep -qx -e lightdm -e sddm; }
same_gate() { [ "$(gates)" = "$GATE" ]; }
fresh_desktop() { for p in $(desktop_pids); do case " $LAST_DESKTOP " in *" $p "*) return 1 ;; esac; done; }
plant() {
  setpriv --reuid="$DESKTOP" --regid="$DESKTOP" --init-groups -- sh -c \
    "touch '$HOME_DIR/.planted' /tmp/.zorvane-try-planted-$$; setsid sleep 100000 </dev/null >/dev/null 2>&1 &"
}
planted_gone() { [ ! -e "$HOME_DIR/.planted" ] && [ ! -e "/tmp/.zorvane-try-planted-$$" ]; }
# The customer asks the display manager for a seat of his own (with an X server of his on another display).
dm_refuses_seat() {
  said="$(setpriv --reuid="$DESKTOP" --regid="$DESKTOP" --init-groups -- \
    env DBUS_SYSTEM_BUS_ADDRESS="$DBUS_SYSTEM_BUS_ADDRESS" dm-tool add-local-x-seat 60 2>&1)"
  case "$said" in *AccessDenied*) ;; *) echo "(dm-tool: $said)"; return 1 ;; esac
}
# The customer's copy of his cookie, and another user (nobody) who tries it.
copy_cookie() {
  setpriv --reuid="$DESKTOP" --regid="$DESKTOP" --init-groups -- cat "$HOME_DIR/.Xauthority" > "$WORK/copied" &&
    chmod 0644 "$WORK/copied" && display_opens
}
display_opens() {
  setpriv --reuid=65534 --regid=65534 --clear-groups -- env -i DISPLAY="$DISPLAY_NAME" XAUTHORITY="$WORK/copied" \
    xprop -root _XKB_RULES_NAMES >/dev/null 2>&1
}
answers_ok() { answer="$(ask "$1")"; [ "$answer" = OK ] || { echo "($1: $answer)"; return 1; }; }

check "the seat helper listens" wait_for helper_listens
case "$DM" in
  lightdm)
    # The set-up's lines, and the trial's X server on its own display. The set-up writes them for logind's seat0;
    # without logind (here) LightDM's one seat reads no section but [Seat:*], so the trial writes them there.
    # The set-up's greeter, found in the trial's folder before the machine's own.
    install -d -m 0755 "$WORK/xgreeters"
    sed -e "s|@PREFIX@|$WORK|g" scripts/workstation/zorvane-greeter.desktop > "$WORK/xgreeters/zorvane-greeter.desktop"
    printf '[LightDM]\nminimum-display-number=%s\ngreeters-directory=%s\n[Seat:*]\nxserver-command=%s\ndisplay-setup-script=%s\nautologin-user=%s\nautologin-user-timeout=1\nsession-wrapper=%s\ngreeter-session=zorvane-greeter\n' \
      "$NUMBER" "$WORK/xgreeters:/usr/share/xgreeters" "$WORK/X" "$WORK/bin/zorvane-display-grant" "$DESKTOP" \
      "$WORK/bin/zorvane-session" > "$TRIAL"
    "$WORK/restart-dm" start ;;
  sddm)
    printf '[Autologin]\nUser=%s\nSession=openbox.desktop\nRelogin=true\n[X11]\nServerPath=%s\nDisplayCommand=%s\nSessionCommand=%s\n' \
      "$DESKTOP" "$WORK/X" "$WORK/bin/zorvane-display-grant" "$WORK/bin/zorvane-session" > "$TRIAL"
    "$WORK/restart-dm" start ;;
esac

# The client, once it runs on the display, ends what a customer may have left before it shows the lock.
check "the display manager's session waits on the helper" wait_for gate_waits
check "the client's first ENDALL is answered OK" answers_ok ENDALL
check "the display manager's session waits on the helper after it" wait_for gate_waits
GATE="$(gates)"
LAST_DESKTOP=""
echo "note: the display manager's session waits as $GATE"
for round in 1 2; do
  echo "Customer $round:"
  check "the display manager's session waits on the helper" wait_for gate_waits
  check "under the lock no desktop runs" no_desktop
  server="$(server_pid)"
  check "the client's BEGIN is answered OK" answers_ok BEGIN
  check "the desktop starts" wait_for desktop_runs
  check "the desktop runs in the customer's group below the helper's" in_customer_group
  check "the desktop is a fresh one" fresh_desktop
  [ "$DM" != lightdm ] || [ "$round" != 1 ] || check "LightDM's bus refuses the customer a seat of his own" dm_refuses_seat
  LAST_DESKTOP="$LAST_DESKTOP $(desktop_pids | tr '\n' ' ')"
  plant
  check "the customer's cookie opens the display during his session" copy_cookie
  check "the client's ENDALL is answered OK" answers_ok ENDALL
  check "the customer's cookie opens the display to nobody after his session" not display_opens
  check "no process of the customer is left" only_gates
  check "the customer's files are gone" planted_gone
  check "the display manager's session was kept" same_gate
  check "no greeter shows" no_greeter
  check "no desktop runs" no_desktop
  check "the X server runs on" [ "$(server_pid)" = "$server" ]
done
echo "Customer 3 kills the display manager's session:"
check "the client's BEGIN is answered OK" answers_ok BEGIN
check "the desktop starts" wait_for desktop_runs
server="$(server_pid)"
# The greeters LightDM ran, by their commands (its log names each session's PAM service and command).
greeters() {
  awk '/Started with service .lightdm-greeter./ { split($4, a, "[=:]"); g[a[2]] = 1 }
    /Running command/ { split($4, a, "[=:]"); if (a[2] in g) { sub(/.*Running command /, ""); print } }' "$WORK/dm.log"
}
only_our_greeter() { [ -z "$(greeters | grep -vxF "$WORK/bin/ZorvaneGreeter")" ] || { greeters; return 1; }; }
GREETERS_BEFORE="$(greeters | grep -c . || true)"
KILLED_AT="$(date +%s%N)"
setpriv --reuid="$DESKTOP" --regid="$DESKTOP" --init-groups -- kill -KILL $GATE
new_gate() { [ -n "$(gates)" ] && [ "$(gates)" != "$GATE" ]; }
restarts() { cat "$WORK/restarts" 2>/dev/null | wc -l; }
check "a new display manager's session waits on the helper" wait_for new_gate
echo "note: it waits $(( ($(date +%s%N) - KILLED_AT) / 1000000 )) ms after the kill (seen every 200 ms)"
echo "note: the display manager was restarted $(restarts) times; the X server is $(server_pid), was $server"
# Ended by the helper before its restart, or with the X server that the display manager's new login started.
check "the customer's desktop ended" wait_for no_desktop
check "the client's ENDALL is answered OK" answers_ok ENDALL
check "no process of the customer is left" only_gates
GATE="$(gates || true)"
check "the next customer's BEGIN is answered OK" answers_ok BEGIN
check "the next customer's desktop starts" wait_for desktop_runs
check "the desktop runs in the customer's group below the helper's" in_customer_group
check "the client's ENDALL is answered OK" answers_ok ENDALL
check "no process of the customer is left" only_gates
check "the display manager was restarted at most once" [ "$(restarts)" -le 1 ]
if [ "$DM" = lightdm ]; then
  check "LightDM ran the set-up's greeter after the session's end" [ "$(greeters | grep -c .)" -gt "$GREETERS_BEFORE" ]
  check "LightDM ran no greeter but the set-up's" only_our_greeter
  [ "$(restarts)" -eq 0 ] && echo "note: the session came back by the greeter's login, with no restart" ||
    echo "note: the session came back by the helper's restart of the display manager"
fi
echo "Customer 4 kills the session and plants the lock file of the display the moment its X server ends:"
check "the client's BEGIN is answered OK" answers_ok BEGIN
check "the desktop starts" wait_for desktop_runs
GATE="$(gates)"
setpriv --reuid="$DESKTOP" --regid="$DESKTOP" --init-groups -- sh -c \
  "kill -KILL $GATE; while [ -e /tmp/.X$NUMBER-lock ]; do :; done; echo '         1' > /tmp/.X$NUMBER-lock" &
PLANTER=$!
planted() { [ "$(stat -c %U "/tmp/.X$NUMBER-lock" 2>/dev/null)" = "$DESKTOP" ]; }
gate_on_display() {
  for p in $(gates); do tr '\0' '\n' < "/proc/$p/environ" | grep -qx "DISPLAY=$DISPLAY_NAME" || return 1; done
  [ -n "$(gates)" ]
}
# Out of order while a gate calls from another display; the helper's restart may take the display back first.
SEEN_OUT=0
in_order_on_display() {
  case "$(ask ORDER)" in *"out of order"*) SEEN_OUT=1; return 1 ;; esac
  gate_on_display
}
stray_called() { grep -q "not on the workstation's $DISPLAY_NAME" "$WORK/seat.log"; }
wait "$PLANTER"
planted || echo "note: the display manager took the display back before the lock was planted"
freed() { grep -q "/tmp/.X$NUMBER-lock held no X server" "$WORK/seat.log"; }
planted && check "the helper frees $DISPLAY_NAME or refuses a gate on another display" wait_for eval 'stray_called || freed'
check "the display manager's session is back on $DISPLAY_NAME and the computer in order" wait_for in_order_on_display
if stray_called; then
  check "the computer was out of order while a gate called from another display" [ "$SEEN_OUT" -eq 1 ]
else
  echo "note: the helper's restart freed $DISPLAY_NAME before a gate called from another display"
fi
check "the planted lock is gone" not planted
check "the client's ENDALL is answered OK" answers_ok ENDALL
check "the next customer's BEGIN is answered OK" answers_ok BEGIN
check "the next customer's desktop starts" wait_for desktop_runs
check "the client's ENDALL is answered OK" answers_ok ENDALL
grep "ZorvaneSeat: the display manager\|ZorvaneSeat: the caller\|ZorvaneSeat: /tmp" "$WORK/seat.log" || true
echo "The display manager's log: $WORK/dm.log, the helper's: $WORK/seat.log (removed at the end)"
[ "$FAILED" -eq 0 ] || { echo "--- helper:"; cat "$WORK/seat.log"; echo "--- $DM:"; tail -n 40 "$WORK/dm.log"; }
# SDDM knows no --version: it would start a second daemon.
VERSION="$(dpkg-query -W -f '${Version}' "$DM" 2>/dev/null || true)"
[ "$FAILED" -eq 0 ] && echo "$DM $VERSION: every check held." || echo "$DM $VERSION: some checks failed."
exit "$FAILED"
