#!/bin/sh
# Tries the desktop user's automatic login for real on a machine without a screen or systemd (a container, a VM):
# runs LightDM or SDDM as root in the foreground on a private system bus, with Xvfb standing in for Xorg, with the
# files the set-up writes (scripts/workstation-setup.sh, run into the trial's folder: the display manager's lines,
# the hook, the session, the greeter, the bus policy), a throw-away desktop user and client user, and the built seat
# helper started as its unit starts it (in a group of its own, on sockets in a temporary folder). Standing in for
# the client, it sends BEGIN and ENDALL twice and checks that under the lock no desktop runs and the session waits,
# that a customer's desktop runs in the helper's group with a cookie of his own, that after ENDALL no process of the
# customer is left and his files are gone, and that the display manager then ends that session and its X server and
# starts a new server with a new cookie and a new session for the next customer: another server process, the last
# server's cookie and the customer's refused on it. With LightDM it checks that the session's copy of the server's
# cookie was written into LightDM's own folder (user-authority-in-system-dir), not the home, and is gone before the
# desktop starts. Then a customer kills that session as he could: LightDM runs
# the set-up's greeter, which logs the desktop user in again (SDDM does so by itself), or else the helper ends his
# desktop and restarts the display manager (here: the trial's stand-in for systemctl); it checks that no greeter but
# the set-up's ran, says which way the session came back, and that the next customer is served. Last a customer
# kills it and plants the lock file of the display the moment its X server has ended: the computer is out of order
# until the display manager is back on the trial's display.
# Run as root from a built tree, with the display manager, xvfb, openbox and python3 installed (none of them is the
# project's; scripts/try-lightdm.sh installs LightDM for the trial and takes it away again):
#
#   scripts/workstation/try-display-manager.sh lightdm|sddm
#
# It leaves the machine as it found it: its configuration file, users, bus, groups and processes go at the end.
set -eu
DM="${1:-}"
cd "$(dirname "$0")/../.."
DISPLAY_NAME="${DISPLAY_NAME:-:57}"
NUMBER="${DISPLAY_NAME#:}"
case "$DM" in lightdm|sddm) ;; *) echo "Usage: $0 lightdm|sddm" >&2; exit 2 ;; esac
[ "$(id -u)" -eq 0 ] || { echo "Run this as root." >&2; exit 1; }
for t in "$DM" Xvfb dbus-daemon openbox-session setpriv xauth xprop /usr/bin/python3; do
  command -v "$t" >/dev/null || { echo "Missing: $t" >&2; exit 1; }
done
for p in ZorvaneSeat ZorvaneSessionGate ZorvaneGreeter ZorvaneClient ZorvaneRunner; do
  [ -x "build/bin/$p" ] || { echo "No build/bin/$p: build it first." >&2; exit 1; }
done
[ ! -e "/tmp/.X$NUMBER-lock" ] && [ ! -e "/tmp/.X11-unix/X$NUMBER" ] ||
  { echo "Display $DISPLAY_NAME is taken: give another DISPLAY_NAME." >&2; exit 1; }
CGROUPS="$(awk '$9 == "cgroup2" { print $5; exit }' /proc/self/mountinfo)"
[ -n "$CGROUPS" ] || { echo "No cgroup v2 mounted." >&2; exit 1; }
case "$DM" in
  lightdm) TRIAL=/etc/lightdm/lightdm.conf.d/10-zorvane-try.conf; SETUP_LINES=lightdm/lightdm.conf.d/50-zorvane-client.conf ;;
  sddm) TRIAL=/etc/sddm.conf.d/10-zorvane-try.conf; SETUP_LINES=sddm.conf.d/50-zorvane-client.conf ;;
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
  # Xvfb ended by force leaves its lock; the helper leaves its placeholders.
  pgrep -f "^Xvfb $DISPLAY_NAME " >/dev/null || rm -f "/tmp/.X$NUMBER-lock" "/tmp/.tX$NUMBER-lock" "/tmp/.X11-unix/X$NUMBER"
  for u in "$DESKTOP" "$CLIENT"; do
    id -u "$u" >/dev/null 2>&1 || continue
    for p in $(pgrep -U "$u"); do kill -KILL "$p" 2>/dev/null; done
    userdel --remove "$u" 2>/dev/null
  done
  rm -rf "/var/lib/lightdm-data/$DESKTOP" "/var/run/lightdm/$DESKTOP"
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

# The set-up itself, into the trial's folder: the programs (root's, side by side), the display manager's lines and
# hook, the greeter's entry, the bus policy, the clean home. It touches nothing of the machine's own: no program's
# ACL, no PAM, sshd or cron file (none of them is in the trial's folder).
install -d -m 0755 "$WORK/etc" "$WORK/etc/$(dirname "$SETUP_LINES")" "$WORK/run"
if ! env CLIENT_USER="$CLIENT" PREFIX="$WORK" STATE="$WORK/state" ETC="$WORK/etc" GRANT_DIR="$WORK/grant" \
  XGREETERS="$WORK/xgreeters" LINGER_DIR="$WORK/linger" SHADOW=/dev/null USER_CHANGERS= \
  scripts/workstation-setup.sh --desktop-user "$DESKTOP" --database postgresql://localhost/zorvane-try \
  --display "$DISPLAY_NAME" --session openbox-session --no-start < /dev/null > "$WORK/setup.log" 2>&1; then
  cat "$WORK/setup.log"
  echo "The set-up failed." >&2
  exit 1
fi
[ -f "$WORK/etc/$SETUP_LINES" ] || { cat "$WORK/setup.log"; echo "The set-up wrote no $SETUP_LINES." >&2; exit 1; }
# Its session names the helper's socket in /run/zorvane: here the trial's, in a folder of root's all the same.
sed -i "s|/run/zorvane/desktop.sock|$WORK/run/desktop.sock|g" "$WORK/bin/zorvane-session"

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
  --home-template "$WORK/etc/zorvane/desktop-home" --desktop-env "DISPLAY=$DISPLAY_NAME" \
  --display "$DISPLAY_NAME" --display-authority "$WORK/grant/Xauthority" \
  > "$WORK/seat.log" 2>&1 &
SEAT=$!

# The display managers find logind, accounts and themselves on the system bus: a private one, so that nothing
# else on the machine sees it, with the set-up's policy for the desktop user.
mkdir "$WORK/bus"
printf '<busconfig>\n<include>/usr/share/dbus-1/system.conf</include>\n<includedir>%s</includedir>\n</busconfig>\n' \
  "$WORK/etc/dbus-1/system.d" > "$WORK/bus/system.conf"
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
# Every process of the desktop user is the display manager's session, waiting or on its way (its session script,
# or its session process before that runs the script): nothing of the customer is left. Each is looked at once, as
# the session that ended makes way for the next one meanwhile. Ended processes that no init reaps (a container's
# first process may not) run no more and do not count.
running() { ps -o pid=,stat= -U "$DESKTOP" | awk '$2 !~ /^Z/ { print $1 }'; }
only_gates() {
  for p in $(running); do
    args="$(tr '\0' ' ' < "/proc/$p/cmdline" 2>/dev/null)"
    case "$args" in
      ""|"$WORK/bin/ZorvaneSessionGate "*|"/bin/sh $WORK/bin/zorvane-session"*|*"lightdm --session-child "*) ;;
      *) ps -o pid,ppid,lstart,args -p "$p"; return 1 ;;
    esac
  done
}
server_pid() { pgrep -f "^Xvfb $DISPLAY_NAME " | head -n 1; }
new_gate() { [ -n "$(gates)" ] && [ "$(gates)" != "$GATE" ]; }
new_server() { [ -n "$(server_pid)" ] && [ "$(server_pid)" != "$server" ]; }
fresh_desktop() { for p in $(desktop_pids); do case " $LAST_DESKTOP " in *" $p "*) return 1 ;; esac; done; }
# LightDM's run folder for the user, his own (the set-up's cookie line has LightDM write there).
RUN_SHARED=/var/run/lightdm/$DESKTOP
# Files of his in the home, in /tmp and in LightDM's folder, where a second name of the file LightDM writes the next
# session's cookie into would keep that cookie; and a program left running.
plant() {
  setpriv --reuid="$DESKTOP" --regid="$DESKTOP" --init-groups -- sh -c \
    "touch '$HOME_DIR/.planted' /tmp/.zorvane-try-planted-$$; [ ! -d '$RUN_SHARED' ] ||
     { touch '$RUN_SHARED/planted' && ln '$RUN_SHARED/planted' '$RUN_SHARED/xauthority'; }
     setsid sleep 100000 </dev/null >/dev/null 2>&1 &"
}
planted_gone() {
  [ ! -e "$HOME_DIR/.planted" ] && [ ! -e "/tmp/.zorvane-try-planted-$$" ] && [ ! -e "$RUN_SHARED/planted" ]
}
# The customer asks the display manager for a seat of his own (with an X server of his on another display).
dm_refuses_seat() {
  said="$(setpriv --reuid="$DESKTOP" --regid="$DESKTOP" --init-groups -- \
    env DBUS_SYSTEM_BUS_ADDRESS="$DBUS_SYSTEM_BUS_ADDRESS" dm-tool add-local-x-seat 60 2>&1)"
  case "$said" in *AccessDenied*) ;; *) echo "(dm-tool: $said)"; return 1 ;; esac
}
# A variable of a process's environment as it started (what the display manager gave it), read by root.
started_with() { # PID NAME
  tr '\0' '\n' < "/proc/$1/environ" 2>/dev/null | sed -n "s/^$2=//p" | head -n 1
}
# The customer's copy of his cookie (the file his desktop was given), and another user (nobody) who tries it.
copy_cookie() {
  given="$(started_with "$(desktop_pids | head -n 1)" XAUTHORITY)"
  [ -n "$given" ] || { echo "(the desktop was given no XAUTHORITY)"; return 1; }
  setpriv --reuid="$DESKTOP" --regid="$DESKTOP" --init-groups -- cat "$given" > "$WORK/copied" &&
    chmod 0644 "$WORK/copied" && display_opens "$WORK/copied"
}
display_opens() { # AUTHORITY-FILE
  setpriv --reuid=65534 --regid=65534 --clear-groups -- env -i DISPLAY="$DISPLAY_NAME" XAUTHORITY="$1" \
    xprop -root _XKB_RULES_NAMES >/dev/null 2>&1
}
# The cookies in an authority file; the X server's own, as the display manager's hook handed it to the client's user.
cookie_of() { xauth -f "$1" nlist 2>/dev/null | awk '{ print $NF }' | sort -u; }
server_cookie() { cookie_of "$WORK/grant/Xauthority"; }
# Root with a cookie from the file.
root_opens() { env -i DISPLAY="$DISPLAY_NAME" XAUTHORITY="$1" xprop -root _XKB_RULES_NAMES >/dev/null 2>&1; }
# LightDM wrote the session's copy of the server's cookie in its own folder (user-authority-in-system-dir): the
# gate was told that name, and dropped the file before any desktop ran; the home holds none, nor does that folder
# (no name a customer gave the file there).
authority_in_system_folder() {
  given="$(started_with "$(gates | head -n 1)" XAUTHORITY)"
  echo "note: the display manager's session was given XAUTHORITY=$given"
  case "$given" in "/var/run/lightdm/$DESKTOP/xauthority"|"/run/lightdm/$DESKTOP/xauthority") ;; *) return 1 ;; esac
  [ ! -e "$given" ] && [ ! -e "$HOME_DIR/.Xauthority" ] && [ -z "$(ls -A "$(dirname "$given")")" ]
}
answers_ok() { answer="$(ask "$1")"; [ "$answer" = OK ] || { echo "($1: $answer)"; return 1; }; }
# BEGIN once the display manager's next session waits (after a customer it starts a new X server first).
begin_answered() { answer="$(ask BEGIN)"; case "$answer" in *"no desktop waits"*) return 1 ;; esac; }
answers_begin() { wait_for begin_answered; [ "$answer" = OK ] || { echo "(BEGIN: $answer)"; return 1; }; }

check "the seat helper listens" wait_for helper_listens
case "$DM" in
  lightdm)
    # The set-up's lines as it wrote them, and the trial's X server on its own display. The set-up writes its seat's
    # lines for logind's seat0; without logind (here) LightDM's one seat reads no section but [Seat:*], so the trial
    # puts them there. The set-up's greeter is found in the trial's folder before the machine's own.
    {
      sed 's/^\[Seat:seat0\]$/[Seat:*]/' "$WORK/etc/$SETUP_LINES"
      printf '[LightDM]\nminimum-display-number=%s\ngreeters-directory=%s\n[Seat:*]\nxserver-command=%s -nolisten local\n' \
        "$NUMBER" "$WORK/xgreeters:/usr/share/xgreeters" "$WORK/X"
    } > "$TRIAL"
    "$WORK/restart-dm" start ;;
  sddm)
    # The set-up's lines, and the trial's X server.
    { cat "$WORK/etc/$SETUP_LINES"; printf '[X11]\nServerPath=%s\n' "$WORK/X"; } > "$TRIAL"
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
  [ "$DM" != lightdm ] || check "LightDM wrote the session's cookie into its own folder, and the gate dropped it" \
    authority_in_system_folder
  GATE="$(gates)"
  server="$(server_pid)"
  server_cookie > "$WORK/server-cookie"
  cp "$WORK/grant/Xauthority" "$WORK/last-server.Xauthority"
  check "the client's BEGIN is answered OK" answers_begin
  check "the desktop starts" wait_for desktop_runs
  check "the desktop runs in the customer's group below the helper's" in_customer_group
  check "the desktop is a fresh one" fresh_desktop
  [ "$DM" != lightdm ] || [ "$round" != 1 ] || check "LightDM's bus refuses the customer a seat of his own" dm_refuses_seat
  LAST_DESKTOP="$LAST_DESKTOP $(desktop_pids | tr '\n' ' ')"
  plant
  check "the customer's cookie opens the display during his session" copy_cookie
  check "the customer's cookie is not the server's" \
    eval '[ -n "$(cookie_of "$WORK/copied")" ] && [ -z "$(cookie_of "$WORK/copied" | grep -xF -f "$WORK/server-cookie")" ]'
  check "the client's ENDALL is answered OK" answers_ok ENDALL
  check "the customer's cookie opens the display to nobody after his session" not display_opens "$WORK/copied"
  check "no process of the customer is left" only_gates
  check "the customer's files are gone" planted_gone
  check "no desktop runs" no_desktop
  # The X server that served him ends with the display manager's session; the next customer's is a new one.
  check "the display manager's session ended and a new one waits" wait_for new_gate
  check "a new X server runs" wait_for new_server
  echo "note: the X server is $(server_pid), was $server; the display manager was restarted $(cat "$WORK/restarts" 2>/dev/null | wc -l) times"
  check "the new X server has a new cookie" wait_for eval '[ -n "$(server_cookie)" ] && [ "$(server_cookie)" != "$(cat "$WORK/server-cookie")" ]'
  check "the new X server opens to its own cookie" wait_for root_opens "$WORK/grant/Xauthority"
  check "the last server's cookie is refused by the new server" not root_opens "$WORK/last-server.Xauthority"
  check "the customer's cookie is refused by the new server" not display_opens "$WORK/copied"
done
echo "Customer 3 kills the display manager's session:"
check "the client's BEGIN is answered OK" answers_begin
check "the desktop starts" wait_for desktop_runs
server="$(server_pid)"
# The greeters LightDM ran, by their commands (its log names each session's PAM service and command).
greeters() {
  awk '/Started with service .lightdm-greeter./ { split($4, a, "[=:]"); g[a[2]] = 1 }
    /Running command/ { split($4, a, "[=:]"); if (a[2] in g) { sub(/.*Running command /, ""); print } }' "$WORK/dm.log"
}
only_our_greeter() { [ -z "$(greeters | grep -vxF "$WORK/bin/ZorvaneGreeter")" ] || { greeters; return 1; }; }
GREETERS_BEFORE="$(greeters | grep -c . || true)"
GATE="$(gates)"
KILLED_AT="$(date +%s%N)"
setpriv --reuid="$DESKTOP" --regid="$DESKTOP" --init-groups -- kill -KILL $GATE
restarts() { cat "$WORK/restarts" 2>/dev/null | wc -l; }
check "a new display manager's session waits on the helper" wait_for new_gate
echo "note: it waits $(( ($(date +%s%N) - KILLED_AT) / 1000000 )) ms after the kill (seen every 200 ms)"
echo "note: the display manager was restarted $(restarts) times; the X server is $(server_pid), was $server"
# Ended by the helper before its restart, or with the X server that the display manager's new login started.
check "the customer's desktop ended" wait_for no_desktop
check "the client's ENDALL is answered OK" answers_ok ENDALL
check "no process of the customer is left" only_gates
GATE="$(gates || true)"
check "the next customer's BEGIN is answered OK" answers_begin
check "the next customer's desktop starts" wait_for desktop_runs
check "the desktop runs in the customer's group below the helper's" in_customer_group
check "the client's ENDALL is answered OK" answers_ok ENDALL
check "no process of the customer is left" only_gates
check "the display manager was restarted at most once" [ "$(restarts)" -le 1 ]
if [ "$DM" = lightdm ]; then
  check "LightDM ran the set-up's greeter after the session's end" [ "$(greeters | grep -c .)" -gt "$GREETERS_BEFORE" ]
  check "LightDM ran no greeter but the set-up's" only_our_greeter
  # LightDM names at its start each key it does not know.
  check "LightDM knows every line the set-up wrote" not grep "unknown option\|deprecated option\|Unknown group" "$WORK/dm.log"
  [ "$(restarts)" -eq 0 ] && echo "note: the session came back by the greeter's login, with no restart" ||
    echo "note: the session came back by the helper's restart of the display manager"
fi
echo "Customer 4 kills the session and plants the lock file of the display the moment its X server ends:"
check "the client's BEGIN is answered OK" answers_begin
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
check "the next customer's BEGIN is answered OK" answers_begin
check "the next customer's desktop starts" wait_for desktop_runs
check "the client's ENDALL is answered OK" answers_ok ENDALL
grep "ZorvaneSeat: the display manager\|ZorvaneSeat: the caller\|ZorvaneSeat: /tmp" "$WORK/seat.log" || true
echo "The display manager's log: $WORK/dm.log, the helper's: $WORK/seat.log (removed at the end)"
[ "$FAILED" -eq 0 ] || { echo "--- helper:"; cat "$WORK/seat.log"; echo "--- $DM:"; tail -n 40 "$WORK/dm.log"; }
# SDDM knows no --version: it would start a second daemon.
VERSION="$(dpkg-query -W -f '${Version}' "$DM" 2>/dev/null || true)"
[ "$FAILED" -eq 0 ] && echo "$DM $VERSION: every check held." || echo "$DM $VERSION: some checks failed."
exit "$FAILED"
