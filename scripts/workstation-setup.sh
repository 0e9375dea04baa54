#!/bin/sh
# Sets a workstation up so that the customer's desktop user can neither read the client's settings, nor write its
# Local.mdb, nor signal the runner or the client: both run as an OS user of their own. Run as root:
#
#   scripts/workstation-setup.sh --desktop-user NAME --database LOCATOR [--display :0] [--session COMMAND] [--no-start]
#   scripts/workstation-setup.sh --desktop-user NAME --uninstall
#
# It creates the client's user (CLIENT_USER, default zorvane-client) with its folders under STATE (default
# /var/lib/zorvane-client, mode 0700) and its settings (mode 0600), installs the built programs into PREFIX
# (default /opt/zorvane, owned by root), the seat helper's and the runner's systemd units, the polkit rule, and the
# display manager's hook that hands the X server's cookie to the client's user (GRANT_DIR, default
# /run/zorvane-display). A database file is shared through the group DB_GROUP (default zorvane-db); a PostgreSQL
# locator goes into the settings as it is. ETC (default /etc) is where the units, the rule and the hooks go.
#
# The desktop user is logged in automatically by the display manager (LightDM or SDDM) into zorvane-session, which
# waits for the seat helper and starts the desktop (COMMAND, default openbox-session) only when a customer's session
# begins. The set-up closes that user's side doors: cron and at are denied to it (cron.deny, at.deny) and allowed
# only to the users the cafe names in cron.allow and at.allow (made with root alone where missing), its jobs and its
# lingering (LINGER_DIR, default /var/lib/systemd/linger) go, and so do its subordinate ids in /etc/subuid and
# /etc/subgid, so that no process of it runs outside a customer's session. Nor can it become another user: an ACL
# entry on each program that changes the user (USER_CHANGERS: su, sudo, pkexec and polkit's password helper,
# newgrp and sg, doas) denies it that program, and the set-up names the accounts with a password (SHADOW, default
# /etc/shadow), which a customer who knows one reaches at a console or over ssh. That user logs in by
# the display manager's automatic login alone: every other PAM service refuses it (a rule at the top of
# ETC/pam.d/common-account, which every login service of Debian and its kin includes), and sshd too (a DenyUsers
# drop-in), so nobody the customer lets in (a key planted in ~/.ssh) runs as that user. LightDM gets a greeter of
# the workstation's own (zorvane-greeter.desktop in XGREETERS, default /usr/share/xgreeters): a black screen that
# logs that user in again at once, so its login form and power menu never show when the session ends. The
# automatic login and the hooks hold for the workstation's seat (seat0) alone, and a bus policy of its own
# (ETC/dbus-1/system.d) denies that user the display manager's calls that add a seat, switch to another user, the
# guest or the greeter, or lock: none of them brings up a second login.
#
# Files that other users own or can replace (the client's folders and settings, the database and its -wal and
# -shm) are checked before they are touched and never followed through a link; what lies in the client's folders
# is written by the client's user itself, and the staff password is stored by the client run as that user. The
# database's owner (the counter's user on a computer that is also the counter) joins DB_GROUP too: the files the
# client makes beside the database (-wal, -shm) are the group's.
#
# --uninstall takes back what the set-up changed in the system for the desktop user (the ACL entries on the
# programs, its lines in common-account, cron.deny and at.deny, the sshd, bus, display manager, polkit and sysctl
# files, the package hook, the units) and leaves the users, their folders and the programs in PREFIX. While another
# desktop user set up here remains, only this one's ACL entries and lines go: the PAM rule, the sshd and bus files
# name the other alone, and the shared files stay.
set -eu
CALLER_DIR="$(pwd)"
cd "$(dirname "$0")/.."
CLIENT_USER="${CLIENT_USER:-zorvane-client}"
PREFIX="${PREFIX:-/opt/zorvane}"
STATE="${STATE:-/var/lib/$CLIENT_USER}"
ETC="${ETC:-/etc}"
DB_GROUP="${DB_GROUP:-zorvane-db}"
GRANT_DIR="${GRANT_DIR:-/run/zorvane-display}"
HOME_TEMPLATE="${HOME_TEMPLATE:-$ETC/zorvane/desktop-home}"
XGREETERS="${XGREETERS:-/usr/share/xgreeters}"
DESKTOP_USER=""
DATABASE=""
DISPLAY_NAME=":0"
SESSION="openbox-session"
LINGER_DIR="${LINGER_DIR:-/var/lib/systemd/linger}"
START=yes
UNINSTALL=no
SHADOW="${SHADOW:-/etc/shadow}"
USER_CHANGERS="${USER_CHANGERS-/usr/bin/su /usr/bin/sudo /usr/bin/pkexec /usr/lib/polkit-1/polkit-agent-helper-1 /usr/libexec/polkit-agent-helper-1 /usr/bin/newgrp /usr/bin/sg /usr/bin/doas}"
while [ $# -gt 0 ]; do
  case "$1" in
    --desktop-user) DESKTOP_USER="$2"; shift 2 ;;
    --database) DATABASE="$2"; shift 2 ;;
    --display) DISPLAY_NAME="$2"; shift 2 ;;
    --session) SESSION="$2"; shift 2 ;;
    --no-start) START=no; shift ;;
    --uninstall) UNINSTALL=yes; shift ;;
    *) echo "Unknown argument: $1" >&2; exit 2 ;;
  esac
done
[ "$(id -u)" -eq 0 ] || { echo "Run this as root." >&2; exit 1; }
[ -n "$DESKTOP_USER" ] && { [ -n "$DATABASE" ] || [ "$UNINSTALL" = yes ]; } ||
  { echo "--desktop-user and --database are needed." >&2; exit 2; }
id -u "$DESKTOP_USER" >/dev/null 2>&1 || { echo "No user $DESKTOP_USER." >&2; exit 1; }
[ "$(id -u "$DESKTOP_USER")" -ne 0 ] || { echo "The desktop user must not be root." >&2; exit 1; }
[ "$CLIENT_USER" != "$DESKTOP_USER" ] || { echo "The client needs a user other than the desktop's." >&2; exit 1; }
case "$DATABASE$DISPLAY_NAME$SESSION" in
  *"
"*) echo "A line break in the database locator, the display name or the session is refused." >&2; exit 2 ;;
esac
case "$SESSION" in
  *[!A-Za-z0-9_./\ -]*|"") echo "The session is a command and its arguments, plain words only." >&2; exit 2 ;;
esac

refuse() {
  echo "Refused: $1. Nothing more was changed; mend it and run this script again." >&2
  exit 1
}

# PATH must be a folder (dir) or a regular file with one name (file), not a link, owned by the user id.
check_owned() {
  [ ! -L "$1" ] || refuse "$1 is a link"
  if [ "$2" = dir ]; then
    [ -d "$1" ] || refuse "$1 is not a folder"
  else
    [ -f "$1" ] || refuse "$1 is not a regular file"
    [ "$(stat -c %h -- "$1")" -eq 1 ] || refuse "$1 has more than one name (a hard link)"
  fi
  owner="$(stat -c %u -- "$1")"
  # The owner read once: read twice, a file swapped in between would be named as owned by the right user.
  [ "$owner" -eq "$3" ] || refuse "$1 belongs to $(id -un "$owner" 2>/dev/null || echo "$owner"), not to $(id -un "$3" 2>/dev/null || echo "$3")"
}

# The desktop user must reach nothing of the cafe's database: not own it, nor write it through a group or as anyone.
check_apart() { # PATH
  [ "$(stat -c %u -- "$1")" -ne "$DESKTOP_UID" ] || refuse "$1 belongs to the desktop user $DESKTOP_USER; the database must belong to another user (the counter's)"
  ! setpriv --reuid="$DESKTOP_UID" --regid="$(id -g "$DESKTOP_USER")" --init-groups -- test -w "$1" ||
    refuse "the desktop user $DESKTOP_USER can write $1"
}

# Changes group and mode as root through the opened files themselves (O_NOFOLLOW), after checking type and owner
# on each, so a link or a file swapped in after check_owned is refused rather than changed; all are opened and
# checked before the first is changed. The folder gets g+rwx,g+s,o-rwx, the files MODE. With GROUP "-" it only
# checks.
secure_set() { # OWNER_UID GROUP MODE FOLDER FILE...
  perl -e '
    use strict; use Fcntl qw(:DEFAULT :mode);
    my ($uid, $group, $mode, @paths) = @ARGV;
    my $gid = $group eq "-" ? -1 : getgrnam($group); defined $gid or die "Refused: no group $group.\n";
    my @open;
    for my $i (0 .. $#paths) {
      my ($path, $dir) = ($paths[$i], $i == 0);
      my $flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | ($dir ? O_DIRECTORY : 0);
      sysopen(my $fh, $path, $flags) or die "Refused: $path cannot be opened without following a link ($!).\n";
      my @st = stat($fh) or die "Refused: $path: $!\n";
      my $ok = $dir ? S_ISDIR($st[2]) : (S_ISREG($st[2]) && $st[3] == 1);
      $ok && $st[4] == $uid or die "Refused: $path changed under this script (type or owner).\n";
      push @open, [$path, $fh, $dir ? (($st[2] & 07777) | 02070) & ~07 : oct($mode)];
    }
    exit 0 if $group eq "-";
    for (@open) { my ($path, $fh, $new) = @$_; chown(-1, $gid, $fh) and chmod($new, $fh) or die "$path: $!\n"; }
  ' "$@"
}

# As the client's user: what it does in its own folders can reach nothing that user could not reach anyway.
as_client() {
  setpriv --reuid="$CLIENT_USER" --regid="$CLIENT_USER" --init-groups -- env -i PATH=/usr/bin:/bin \
    HOME="$STATE" XDG_CONFIG_HOME="$STATE/config" XDG_DATA_HOME="$STATE/data" XDG_RUNTIME_DIR="$STATE/run" "$@"
}

PAM_ACCOUNT="$ETC/pam.d/common-account"
PAM_BEGIN="# zorvane: the desktop user logs in by the display manager's automatic login alone"
PAM_END="# zorvane: end"
SSHD_DROPIN="$ETC/ssh/sshd_config.d/50-zorvane-client.conf"
GREETER_ENTRY="$XGREETERS/zorvane-greeter.desktop"
BUS_POLICY="$ETC/dbus-1/system.d/zorvane-client.conf"
GRANT="$PREFIX/bin/zorvane-display-grant"
# The program files the desktop user was denied, "UID PATH" a line, for --uninstall and the package hook.
DENIED="$ETC/zorvane/user-changers"
# The desktop users set up on this machine, one a line: the PAM rule, the sshd drop-in and the bus policy name them
# all, and an uninstall takes back its own user's part alone.
USERS_FILE="$ETC/zorvane/desktop-users"
APT_HOOK="$ETC/apt/apt.conf.d/50zorvane-user-changers"
CHANGERS_AGAIN="$PREFIX/bin/zorvane-user-changers"
DESKTOP_UID="$(id -u "$DESKTOP_USER")"

# Whether the path names a regular file of root's that nobody else may write, in folders of root's that nobody else
# may write, without a link anywhere in it: an ACL set on it reaches that file and no other.
root_program() { # PATH
  [ "$(readlink -f -- "$1")" = "$1" ] && [ -f "$1" ] && [ ! -L "$1" ] || return 1
  p="$1"
  while :; do
    [ "$(stat -c %u -- "$p")" -eq 0 ] && [ -z "$(find "$p" -maxdepth 0 -perm /022 ! -type l 2>/dev/null)" ] || return 1
    [ "$p" != / ] || return 0
    p="$(dirname -- "$p")"
  done
}

fill() {
  sed -e "s|@PREFIX@|$PREFIX|g" -e "s|@CLIENT_USER@|$CLIENT_USER|g" -e "s|@DESKTOP_USER@|$DESKTOP_USER|g" \
      -e "s|@STATE@|$STATE|g" -e "s|@DISPLAY@|$DISPLAY_NAME|g" -e "s|@GRANT_DIR@|$GRANT_DIR|g" \
      -e "s|@HOME_TEMPLATE@|$HOME_TEMPLATE|g" -e "s|@SESSION@|$SESSION|g" \
      -e "s|@ETC@|$ETC|g" -e "s|@USER_CHANGERS@|$USER_CHANGERS|g" "$1"
}

# The users in the list, and the list with one added (+NAME) or taken out (-NAME).
desktop_users() { # [+NAME | -NAME]
  change="${1:-}"
  {
    if [ -f "$USERS_FILE" ] && [ ! -L "$USERS_FILE" ]; then cat "$USERS_FILE"; fi
    case "$change" in +*) printf '%s\n' "${change#+}" ;; esac
  } | awk -v out="${change#-}" -v take="$(case "$change" in -*) echo 1 ;; esac)" \
    'NF && !seen[$0]++ && !(take && $0 == out)'
}

# The desktop users' login rule at the top of common-account (none: taken out), replacing an earlier one.
write_pam_rule() { # USER...
  [ -f "$PAM_ACCOUNT" ] && [ ! -L "$PAM_ACCOUNT" ] || return 0
  tmp="$(mktemp "$ETC/pam.d/.common-account.XXXXXX")"
  {
    if [ "$#" -gt 0 ]; then
      printf '%s\n' "$PAM_BEGIN" \
        "account [success=1 default=ignore] pam_succeed_if.so quiet service in lightdm-autologin:sddm-autologin:systemd-user" \
        "account requisite pam_succeed_if.so quiet user notin $(printf '%s:' "$@" | sed 's/:$//')" "$PAM_END"
    fi
    awk -v b="$PAM_BEGIN" -v e="$PAM_END" '$0 == b { skip = 1 } !skip { print } $0 == e { skip = 0 }' "$PAM_ACCOUNT"
  } > "$tmp"
  chmod 0644 "$tmp"
  mv -f "$tmp" "$PAM_ACCOUNT"
}

# The bus policy with a deny block for each desktop user.
write_bus_policy() { # USER...
  install -d -m 0755 "$ETC/dbus-1/system.d"
  awk -v users="$*" '
    /<policy / { inside = 1 }
    inside { block = block $0 "\n" }
    !inside { print }
    /<\/policy>/ {
      inside = 0; n = split(users, u, " ")
      for (i = 1; i <= n; i++) { b = block; gsub(/@DESKTOP_USER@/, u[i], b); printf "%s", b }
    }' scripts/workstation/zorvane-display-manager-bus.conf > "$BUS_POLICY.new"
  chmod 0644 "$BUS_POLICY.new"
  mv -f "$BUS_POLICY.new" "$BUS_POLICY"
}

if [ "$UNINSTALL" = yes ]; then
  if [ -f "$DENIED" ] && [ ! -L "$DENIED" ]; then
    # Another desktop user's entries stay, and so do their lines.
    grep -v "^$DESKTOP_UID " "$DENIED" > "$DENIED.new" || true
    while read -r uid program; do
      [ "$uid" = "$DESKTOP_UID" ] || continue
      if root_program "$program"; then
        setfacl -x "u:$uid" -- "$program" 2>/dev/null || true
        # With no other named entry, the mask the entry brought goes too: the file as the package made it.
        getfacl -cpn -- "$program" 2>/dev/null | grep -q '^\(user\|group\):[^:]' || setfacl -b -- "$program"
      else
        echo "$program is not a plain program file of root's any more: its ACL is left to you (setfacl -x u:$uid $program)." >&2
      fi
    done < "$DENIED"
    if [ -s "$DENIED.new" ]; then mv -f "$DENIED.new" "$DENIED"; else rm -f "$DENIED.new" "$DENIED"; fi
  fi
  for f in cron at; do
    if [ -f "$ETC/$f.deny" ] && [ ! -L "$ETC/$f.deny" ]; then sed -i "/^$DESKTOP_USER\$/d" "$ETC/$f.deny"; fi
  done
  # Another desktop user set up here keeps the shared rules, which name him alone from now on, and the rest.
  others="$(desktop_users "-$DESKTOP_USER")"
  if [ -n "$others" ] && [ ! -L "$USERS_FILE" ]; then
    printf '%s\n' "$others" > "$USERS_FILE"
    # shellcheck disable=SC2086 # user names hold no blanks
    write_pam_rule $others
    if [ -d "$ETC/ssh/sshd_config.d" ] && [ ! -L "$ETC/ssh/sshd_config.d" ] && [ ! -L "$SSHD_DROPIN" ]; then
      printf 'DenyUsers %s\n' "$(printf '%s' "$others" | paste -sd' ' -)" > "$SSHD_DROPIN"
    fi
    if [ ! -L "$BUS_POLICY" ]; then
      # shellcheck disable=SC2086
      write_bus_policy $others
    fi
    echo "Taken back for $DESKTOP_USER: its program ACLs, its lines in cron.deny and at.deny; the PAM rule, sshd and" \
      "bus files now name $(printf '%s' "$others" | paste -sd' ' -) alone, whose set-up stays."
    exit 0
  fi
  rm -f "$USERS_FILE" "$APT_HOOK"
  write_pam_rule
  if [ "$START" = yes ] && [ -d /run/systemd/system ]; then
    systemctl disable --now zorvane-runner.service zorvane-seat.service 2>/dev/null || true
  fi
  # Removing a link removes the link alone.
  rm -f "$SSHD_DROPIN" "$BUS_POLICY" "$GREETER_ENTRY" "$ETC/lightdm/lightdm.conf.d/50-zorvane-client.conf" \
    "$ETC/sddm.conf.d/50-zorvane-client.conf" "$ETC/polkit-1/rules.d/50-zorvane-client.rules" \
    "$ETC/sysctl.d/50-zorvane-client.conf" "$ETC/systemd/system/zorvane-seat.service" \
    "$ETC/systemd/system/zorvane-runner.service"
  [ "$START" = no ] || [ ! -d /run/systemd/system ] || systemctl daemon-reload
  echo "Taken back for $DESKTOP_USER: the program ACLs, the PAM lines, cron.deny and at.deny, the sshd, bus, display" \
    "manager, polkit and sysctl files, the units. The users, their folders, $PREFIX and cron.allow and at.allow stay."
  exit 0
fi

INI="$STATE/config/Kolm/ZorvaneClient.ini"
case "$DATABASE" in
  postgresql://*|*host=*|*dbname=*) DBDIR="" ;;
  *)
    case "$DATABASE" in /*) ;; *) DATABASE="$CALLER_DIR/$DATABASE" ;; esac
    DBDIR="$(dirname "$DATABASE")" ;;
esac

# Everything checked before anything is changed.
if id -u "$CLIENT_USER" >/dev/null 2>&1; then
  CLIENT_UID="$(id -u "$CLIENT_USER")"
  for d in "$STATE" "$STATE/config" "$STATE/config/Kolm" "$STATE/data" "$STATE/run"; do
    if [ -e "$d" ] || [ -L "$d" ]; then check_owned "$d" dir "$CLIENT_UID"; fi
  done
  if [ -e "$INI" ] || [ -L "$INI" ]; then check_owned "$INI" file "$CLIENT_UID"; fi
elif [ -e "$STATE" ] || [ -L "$STATE" ]; then
  refuse "$STATE exists, but the user $CLIENT_USER does not"
fi
if [ -n "$DBDIR" ]; then
  [ ! -L "$DBDIR" ] || refuse "$DBDIR is a link"
  [ -d "$DBDIR" ] || refuse "the database's folder $DBDIR is missing"
  [ "$(readlink -f -- "$DBDIR")" = "$DBDIR" ] || refuse "the path $DBDIR goes through a link (or is not written plainly)"
  DB_OWNER="$(stat -c %u -- "$DBDIR")"
  check_owned "$DBDIR" dir "$DB_OWNER"
  check_owned "$DATABASE" file "$DB_OWNER"
  DB_FILES="$DATABASE"
  for f in "$DATABASE-wal" "$DATABASE-shm" "$DATABASE-journal"; do
    if [ -e "$f" ] || [ -L "$f" ]; then check_owned "$f" file "$DB_OWNER"; fi
  done
  for f in "$DBDIR" "$DATABASE" "$DATABASE-wal" "$DATABASE-shm" "$DATABASE-journal"; do
    if [ -e "$f" ]; then check_apart "$f"; fi
  done
  for f in "$DATABASE-wal" "$DATABASE-shm"; do
    if [ -e "$f" ] || [ -L "$f" ]; then DB_FILES="$DB_FILES
$f"; fi
  done
  # What will be changed below, opened as it will be then.
  said="$(set -f; IFS='
'; secure_set "$DB_OWNER" - 0660 "$DBDIR" $DB_FILES 2>&1)" || refuse "$(printf '%s' "$said" | sed -e 's/^Refused: //' -e 's/\.$//')"
fi
for d in "$PREFIX" "$PREFIX/bin" "$HOME_TEMPLATE"; do
  if [ -e "$d" ] || [ -L "$d" ]; then check_owned "$d" dir 0; fi
done
for d in "$ETC/pam.d" "$ETC/ssh" "$ETC/ssh/sshd_config.d"; do
  if [ -e "$d" ] || [ -L "$d" ]; then check_owned "$d" dir 0; fi
done
if [ -d "$ETC/lightdm" ]; then
  if [ -e "$XGREETERS" ] || [ -L "$XGREETERS" ]; then check_owned "$XGREETERS" dir 0; fi
fi
for d in "$ETC/dbus-1" "$ETC/dbus-1/system.d"; do
  if [ -e "$d" ] || [ -L "$d" ]; then check_owned "$d" dir 0; fi
done
for f in "$PAM_ACCOUNT" "$SSHD_DROPIN" "$GREETER_ENTRY" "$BUS_POLICY"; do
  if [ -e "$f" ] || [ -L "$f" ]; then check_owned "$f" file 0; fi
done
if [ -d "$ETC/zorvane" ] || [ -L "$ETC/zorvane" ]; then check_owned "$ETC/zorvane" dir 0; fi
for f in "$DENIED" "$USERS_FILE" "$APT_HOOK"; do
  if [ -e "$f" ] || [ -L "$f" ]; then check_owned "$f" file 0; fi
done
if [ -e "$ETC/apt/apt.conf.d" ] || [ -L "$ETC/apt/apt.conf.d" ]; then check_owned "$ETC/apt/apt.conf.d" dir 0; fi
# A name that is a link (sg to newgrp) stands for the file it names, which gets the entry.
CHANGERS=""
for program in $USER_CHANGERS; do
  [ -e "$program" ] || continue
  file="$(readlink -f -- "$program")"
  root_program "$file" || refuse "$program is not a program file of root's that nobody else may write"
  case " $CHANGERS " in *" $file "*) ;; *) CHANGERS="$CHANGERS $file" ;; esac
done

# The client's user: no password, no login shell, a home of its own that nobody else enters.
if ! id -u "$CLIENT_USER" >/dev/null 2>&1; then
  useradd --system --user-group --home-dir "$STATE" --shell /usr/sbin/nologin "$CLIENT_USER"
fi
CLIENT_UID="$(id -u "$CLIENT_USER")"
# Only the top folder is made by root, in a folder of root's; the client's user makes the rest of its own.
[ -d "$STATE" ] || install -d -m 0700 -o "$CLIENT_USER" -g "$CLIENT_USER" "$STATE"
as_client sh -c 'umask 077 && chmod 0700 "$1" && mkdir -p "$1/config/Kolm" "$1/data" "$1/run" &&
  chmod 0700 "$1/config" "$1/config/Kolm" "$1/data" "$1/run"' sh "$STATE"
if [ ! -e "$INI" ] && [ ! -L "$INI" ]; then
  as_client sh -c 'umask 077 && printf "[General]\nDataBaseName=%s\n" "$2" > "$1"' sh "$INI" "$DATABASE"
fi
check_owned "$INI" file "$CLIENT_UID"
as_client chmod 0600 "$INI"

# A database file: the counter's user and the client's share it through a group, nobody else reads it.
if [ -n "$DBDIR" ]; then
  getent group "$DB_GROUP" >/dev/null || groupadd --system "$DB_GROUP"
  usermod -a -G "$DB_GROUP" "$CLIENT_USER"
  # The owner opens the files the client makes beside the database only through the group.
  if [ "$DB_OWNER" -ne 0 ]; then
    if owner_name="$(getent passwd "$DB_OWNER" | cut -d: -f1)" && [ -n "$owner_name" ]; then
      if ! id -nG "$owner_name" | tr ' ' '\n' | grep -qxF "$DB_GROUP"; then
        usermod -a -G "$DB_GROUP" "$owner_name"
        echo "$owner_name, who owns the database, is now in the group $DB_GROUP: log $owner_name out and in again" \
          "before the counter opens the database, or it cannot open the files the client makes beside it."
      fi
    else
      echo "The database belongs to the user id $DB_OWNER, which has no name here: add the counter's user to the" \
        "group $DB_GROUP by hand (usermod -a -G $DB_GROUP NAME), or it cannot open the files the client makes" \
        "beside the database." >&2
    fi
  fi
  (set -f; IFS='
'; secure_set "$DB_OWNER" "$DB_GROUP" 0660 "$DBDIR" $DB_FILES)
fi

# Holding and releasing the customer's print jobs: CUPS lets the owner of a job and its system group act on it.
if getent group lpadmin >/dev/null; then
  usermod -a -G lpadmin "$CLIENT_USER"
fi
[ "$START" = no ] || command -v xauth >/dev/null || env DEBIAN_FRONTEND=noninteractive apt-get install -y -q xauth
# The client reads and puts back the X server's keymaps with xkbcomp.
[ "$START" = no ] || [ -x /usr/bin/xkbcomp ] || env DEBIAN_FRONTEND=noninteractive apt-get install -y -q x11-xkb-utils
# The reset after each customer takes ACLs and attributes off the folders it keeps.
[ "$START" = no ] || { command -v setfacl >/dev/null && command -v getfattr >/dev/null; } ||
  env DEBIAN_FRONTEND=noninteractive apt-get install -y -q acl attr


# The programs belong to root: neither the customer nor the client's user can replace what the runner starts.
install -d -m 0755 "$PREFIX/bin"
for p in ZorvaneClient ZorvaneRunner ZorvaneSeat ZorvaneSessionGate ZorvaneGreeter ZorvaneRemoveTree; do
  install -m 0755 -o root -g root "build/bin/$p" "$PREFIX/bin/$p"
done
install -m 0755 -o root -g root scripts/staff-password.sh "$PREFIX/bin/zorvane-staff-password"
install -m 0755 -o root -g root scripts/workstation/zorvane-home-reset "$PREFIX/bin/zorvane-home-reset"
fill scripts/workstation/zorvane-session > "$PREFIX/bin/zorvane-session.new"
chmod 0755 "$PREFIX/bin/zorvane-session.new"
mv -f "$PREFIX/bin/zorvane-session.new" "$PREFIX/bin/zorvane-session"
# The clean copy the desktop user's home is put back to after each customer (root's; the cafe adds the desktop's
# own settings to it): made once from /etc/skel, never from the home a customer may have written.
if [ ! -d "$HOME_TEMPLATE" ]; then
  install -d -m 0755 -o root -g root "$HOME_TEMPLATE"
  cp -R /etc/skel/. "$HOME_TEMPLATE"
  chown -R root:root "$HOME_TEMPLATE"
  chmod -R go-w,a+rX "$HOME_TEMPLATE"
fi
fill scripts/workstation/zorvane-display-grant > "$PREFIX/bin/zorvane-display-grant.new"
chmod 0755 "$PREFIX/bin/zorvane-display-grant.new"
mv -f "$PREFIX/bin/zorvane-display-grant.new" "$PREFIX/bin/zorvane-display-grant"

# The staff door opens only with a stored staff password: ask for it here (or take CAFE_STAFF_PASSWORD). The
# client stores it, run as its own user.
if [ -n "${CAFE_STAFF_PASSWORD:-}" ] || [ -t 0 ]; then
  # A given password goes in on its input (twice, as typed), never on a command line that anyone could list.
  if [ -n "${CAFE_STAFF_PASSWORD:-}" ]; then
    printf '%s\n%s\n' "$CAFE_STAFF_PASSWORD" "$CAFE_STAFF_PASSWORD" |
      as_client "$PREFIX/bin/zorvane-staff-password" "$INI" "$PREFIX/bin/ZorvaneClient"
  else
    as_client "$PREFIX/bin/zorvane-staff-password" "$INI" "$PREFIX/bin/ZorvaneClient"
  fi || echo "No staff password stored: the staff door stays closed until this script is run again." >&2
else
  echo "No staff password asked for (no terminal): run this script again from a terminal, or with" \
    "CAFE_STAFF_PASSWORD, to open the staff door." >&2
fi

if [ -d "$ETC/polkit-1/rules.d" ] || [ -d /usr/share/polkit-1 ]; then
  install -d -m 0755 "$ETC/polkit-1/rules.d"
  fill scripts/workstation/50-zorvane-client.rules > "$ETC/polkit-1/rules.d/50-zorvane-client.rules"
fi
# What the seat helper runs as the desktop user during a session (a settings write) must not be made to run the
# customer's code through ptrace: only root may attach.
install -d -m 0755 "$ETC/sysctl.d"
printf 'kernel.yama.ptrace_scope = 2\n' > "$ETC/sysctl.d/50-zorvane-client.conf"
if [ "$START" = yes ]; then
  if [ -e /proc/sys/kernel/yama/ptrace_scope ]; then
    sysctl -q -p "$ETC/sysctl.d/50-zorvane-client.conf" || echo "kernel.yama.ptrace_scope could not be set now; it is from the next start." >&2
  else
    echo "This kernel has no Yama: any process of the desktop user can attach to another of that user's." >&2
  fi
fi
install -d -m 0755 "$ETC/systemd/system"
fill scripts/workstation/zorvane-seat.service > "$ETC/systemd/system/zorvane-seat.service"
fill scripts/workstation/zorvane-runner.service > "$ETC/systemd/system/zorvane-runner.service"
# The side doors by which a process of the desktop user would run outside a customer's session: cron and at jobs,
# a service manager that lingers, and user namespaces that map its subordinate ids.
deny() { # FILE: the desktop user is added, other lines stay
  [ ! -L "$1" ] || refuse "$1 is a link"
  [ -e "$1" ] || install -m 0644 /dev/null "$1"
  grep -qxF "$DESKTOP_USER" "$1" || printf '%s\n' "$DESKTOP_USER" >> "$1"
}
for f in cron at; do
  deny "$ETC/$f.deny"
  # A user named in the allow list may, whatever the deny list says.
  if [ -f "$ETC/$f.allow" ] && grep -qxF "$DESKTOP_USER" "$ETC/$f.allow"; then
    sed -i "/^$DESKTOP_USER\$/d" "$ETC/$f.allow"
  fi
done
if command -v crontab >/dev/null; then crontab -u "$DESKTOP_USER" -r 2>/dev/null || true; fi
if command -v atq >/dev/null; then
  for job in $(atq 2>/dev/null | awk -v u="$DESKTOP_USER" '$NF == u { print $1 }'); do atrm "$job"; done
fi
echo "cron and at are denied to $DESKTOP_USER ($ETC/cron.deny, $ETC/at.deny); its jobs are removed."
# Another user the customer became (a friend's account whose password he knows) would leave jobs that outlive his
# session: cron and at serve only the users the cafe names in the allow lists.
for f in cron at; do
  if [ ! -e "$ETC/$f.allow" ] && [ ! -L "$ETC/$f.allow" ]; then
    printf 'root\n' > "$ETC/$f.allow"
    chmod 0644 "$ETC/$f.allow"
    echo "$f is allowed to root alone ($ETC/$f.allow): add the users who may have $f jobs there."
  else
    echo "$f is allowed to the users in $ETC/$f.allow alone."
  fi
done

# Nor does the desktop user become another: it may not run the programs that change the user, whoever's password
# the customer knows. Each entry is noted for --uninstall.
install -d -m 0755 "$ETC/zorvane"
for file in $CHANGERS; do
  setfacl -m "u:$DESKTOP_UID:---" -- "$file" ||
    { echo "$file could not be denied to $DESKTOP_USER (no ACLs there?): it may still become another user." >&2; exit 1; }
  grep -qxF "$DESKTOP_UID $file" "$DENIED" 2>/dev/null || printf '%s %s\n' "$DESKTOP_UID" "$file" >> "$DENIED"
done
desktop_users "+$DESKTOP_USER" > "$USERS_FILE.new"
mv -f "$USERS_FILE.new" "$USERS_FILE"
# A package update replaces a program with a new file without the ACL, and a changer installed later has none: after
# each run of dpkg through apt the entries are made again, for every desktop user set up here.
fill scripts/workstation/zorvane-user-changers > "$CHANGERS_AGAIN.new"
chmod 0755 "$CHANGERS_AGAIN.new"
mv -f "$CHANGERS_AGAIN.new" "$CHANGERS_AGAIN"
if [ -d "$ETC/apt/apt.conf.d" ]; then
  printf 'DPkg::Post-Invoke { "if [ -x %s ]; then %s || true; fi"; };\n' "$CHANGERS_AGAIN" "$CHANGERS_AGAIN" > "$APT_HOOK.new"
  chmod 0644 "$APT_HOOK.new"
  mv -f "$APT_HOOK.new" "$APT_HOOK"
  echo "$DESKTOP_USER may not run the programs that change the user:${CHANGERS:- none found} (ACLs, made again after" \
    "each package update through apt and for such programs installed later: $APT_HOOK; after dpkg run by hand, run" \
    "$CHANGERS_AGAIN)."
else
  echo "$DESKTOP_USER may not run the programs that change the user:${CHANGERS:- none found} (ACLs; a package update" \
    "that replaces one drops its ACL: run $CHANGERS_AGAIN after updates)." >&2
fi
# The accounts a customer who knows the password reaches at a console or over ssh, where nothing of the workstation
# follows him: the cafe had better keep none whose password customers may know.
if [ -r "$SHADOW" ]; then
  open="$(awk -F: '$1 != "" && $2 !~ /^[!*]/ { print $1 ($2 == "" ? " (no password needed)" : "") }' "$SHADOW" | paste -sd, - | sed 's/,/, /g')"
  if [ -n "$open" ]; then
    echo "These accounts have a password: $open. A workstation needs no account whose password customers may know:" \
      "lock those you do not need (passwd -l NAME)." >&2
  fi
fi
if [ "$START" = yes ] && command -v loginctl >/dev/null && [ -d /run/systemd/system ]; then
  loginctl disable-linger "$DESKTOP_USER" || true
fi
rm -f "$LINGER_DIR/$DESKTOP_USER"
for kind in uid gid; do
  [ -f "/etc/sub$kind" ] || continue
  for range in $(awk -F: -v u="$DESKTOP_USER" -v id="$DESKTOP_UID" '$1 == u || $1 == id { print $2 "-" ($2 + $3 - 1) }' "/etc/sub$kind"); do
    usermod --del-sub"$kind"s "$range" "$DESKTOP_USER"
    echo "Removed the subordinate ${kind}s $range of $DESKTOP_USER (/etc/sub$kind): its user namespaces map no other ids."
  done
done

# Logins: the desktop user's only way in is the display manager's automatic login (LightDM's and SDDM's own PAM
# services; systemd-user is the service manager its session starts, no login). Lines at the top of common-account,
# before the block pam-auth-update writes, stay through its runs; an earlier set-up's lines are replaced.
if [ -f "$PAM_ACCOUNT" ]; then
  # shellcheck disable=SC2046 # user names hold no blanks
  write_pam_rule $(desktop_users)
  echo "$DESKTOP_USER logs in by the display manager's automatic login alone: every other PAM service refuses it ($PAM_ACCOUNT)."
else
  echo "No $PAM_ACCOUNT: refuse $DESKTOP_USER in every PAM service but the display manager's automatic login" \
    "(lightdm-autologin, sddm-autologin) by hand, or anyone the customer lets in (ssh, su) runs as that user." >&2
fi
if [ -d "$ETC/ssh" ]; then
  install -d -m 0755 "$ETC/ssh/sshd_config.d"
  printf 'DenyUsers %s\n' "$(desktop_users | paste -sd' ' -)" > "$SSHD_DROPIN"
  chmod 0644 "$SSHD_DROPIN"
  if [ -f "$ETC/ssh/sshd_config" ] && ! grep -qi '^[[:space:]]*Include[[:space:]].*sshd_config\.d' "$ETC/ssh/sshd_config"; then
    echo "$ETC/ssh/sshd_config does not include sshd_config.d: add \"DenyUsers $DESKTOP_USER\" to it." >&2
  else
    echo "sshd refuses $DESKTOP_USER ($SSHD_DROPIN)."
  fi
fi

# The display manager's bus: the desktop user asks it for no seat, user, guest, greeter or lock of its own. The
# bus reads the folder again when a file in it changes.
# shellcheck disable=SC2046 # user names hold no blanks
write_bus_policy $(desktop_users)
echo "$DESKTOP_USER may not ask the display manager for another seat, user or greeter ($BUS_POLICY)."

# The customer's own session could take back a grant given from there: an earlier set-up's autostart entry goes.
rm -f "$ETC/xdg/autostart/zorvane-xhost.desktop"

# The display manager hands the X server's cookie over each time it starts the server, before anyone logs in.
SESSION_SCRIPT="$PREFIX/bin/zorvane-session"
HOOKED=""
# Adds the call before a script's closing "exit 0", or at its end.
hook_script() {
  [ -f "$1" ] || printf '#!/bin/sh\nexit 0\n' > "$1"
  chmod 0755 "$1"
  grep -qF "$GRANT" "$1" && return 0
  if grep -q '^exit 0' "$1"; then
    sed -i "0,/^exit 0/s||$GRANT\\nexit 0|" "$1"
  else
    printf '%s\n' "$GRANT" >> "$1"
  fi
}
# The main file is read after the folder and wins: a script named there takes the hook's place.
warn_overridden() { # FILE KEY [ADVICE]
  if [ -f "$1" ] && grep -q "^[[:space:]]*$2[[:space:]]*=" "$1"; then
    echo "$1 sets $2 and so overrides ${3:-the hook: call $GRANT from that script, or take the line out}." >&2
  fi
}
if [ -d "$ETC/lightdm" ]; then
  # When the desktop user's session ends (the customer can end it), LightDM starts its greeter: ours shows black
  # and logs that user in again at once. LightDM tells a greeter the automatic login only with a timeout above 0,
  # and then starts with the greeter too; ours does not wait for it.
  install -d -m 0755 "$XGREETERS"
  fill scripts/workstation/zorvane-greeter.desktop > "$GREETER_ENTRY.new"
  chmod 0644 "$GREETER_ENTRY.new"
  mv -f "$GREETER_ENTRY.new" "$GREETER_ENTRY"
  echo "LightDM's greeter is the workstation's own ($GREETER_ENTRY): no login form, no menu."
  install -d -m 0755 "$ETC/lightdm/lightdm.conf.d"
  # The workstation's seat alone: on a seat added later (another X server) the automatic login would start a
  # second session of the desktop user, and the hook would hand that server's cookie to the client.
  # The session's copy of the server's cookie in LightDM's folder, never in the home: LightDM writes it into the
  # file at that name as it stands, and a name of the home the customer could have made a link to his own file. The
  # gate drops it; each desktop gets a cookie of its own.
  # The X server listens on its socket in /tmp/.X11-unix alone, never on the abstract name of the same text, which
  # any user may take first (and answer nothing): the server would not start, and every client would wait on him.
  printf '[LightDM]\nuser-authority-in-system-dir=true\n[Seat:seat0]\nxserver-command=X -nolisten local\ndisplay-setup-script=%s\nautologin-user=%s\nautologin-user-timeout=1\nsession-wrapper=%s\ngreeter-session=zorvane-greeter\n' \
    "$GRANT" "$DESKTOP_USER" "$SESSION_SCRIPT" > "$ETC/lightdm/lightdm.conf.d/50-zorvane-client.conf"
  warn_overridden "$ETC/lightdm/lightdm.conf" display-setup-script
  warn_overridden "$ETC/lightdm/lightdm.conf" user-authority-in-system-dir "the set-up's: take the line out"
  for key in autologin-user autologin-user-timeout session-wrapper greeter-session xserver-command; do
    warn_overridden "$ETC/lightdm/lightdm.conf" "$key" "the set-up's: take the line out"
  done
  HOOKED="$HOOKED lightdm"
fi
if [ -d "$ETC/gdm3" ]; then
  echo "gdm3 starts the customer's X server as the customer (rootless Xorg): that user owns the display and its" \
    "cookie there, so no grant holds against it and none is installed. Use LightDM, SDDM or XDM." >&2
fi
if [ -d "$ETC/sddm.conf.d" ] || [ -f "$ETC/sddm.conf" ] || command -v sddm >/dev/null; then
  install -d -m 0755 "$ETC/sddm.conf.d"
  SETUP="$PREFIX/bin/zorvane-sddm-xsetup"
  printf '#!/bin/sh\n%s\n[ ! -x /usr/share/sddm/scripts/Xsetup ] || exec /usr/share/sddm/scripts/Xsetup\n' "$GRANT" > "$SETUP"
  chmod 0755 "$SETUP"
  # Relogin: the desktop user is logged in again after each session's end, into a session that waits anew.
  # No abstract socket for the X server (see LightDM's above).
  printf '[Autologin]\nUser=%s\nSession=%s\nRelogin=true\n[X11]\nDisplayCommand=%s\nSessionCommand=%s\nServerArguments=-nolisten tcp -nolisten local\n' \
    "$DESKTOP_USER" "${XSESSION:-openbox.desktop}" "$SETUP" "$SESSION_SCRIPT" > "$ETC/sddm.conf.d/50-zorvane-client.conf"
  warn_overridden "$ETC/sddm.conf" DisplayCommand
  for key in SessionCommand User ServerArguments; do warn_overridden "$ETC/sddm.conf" "$key" "the set-up's: take the line out"; done
  HOOKED="$HOOKED sddm"
fi
if [ -d "$ETC/X11/xdm" ]; then
  # The setup script that xdm-config names for the display (Debian's: Xsetup, for every display).
  XSETUP="$(sed -n 's/^DisplayManager[*.]\(_[0-9]*[*.]\)\{0,1\}setup:[[:space:]]*//p' "$ETC/X11/xdm/xdm-config" 2>/dev/null | tail -n 1)"
  hook_script "$ETC/X11/xdm/$(basename "${XSETUP:-Xsetup}")"
  HOOKED="$HOOKED xdm"
  echo "XDM logs nobody in automatically, so the desktop user's session never starts there: use LightDM or SDDM." >&2
fi
if [ -n "$HOOKED" ]; then
  echo "Display manager hook installed for:$HOOKED (it takes effect from the X server's next start)."
else
  echo "No display manager hooked (LightDM, SDDM, XDM): run $GRANT as root with DISPLAY and" \
    "XAUTHORITY of the X server each time it starts." >&2
fi

echo "Client user $CLIENT_USER, folders under $STATE, programs in $PREFIX/bin."
if [ "$START" = yes ] && [ -d /run/systemd/system ]; then
  systemctl daemon-reload
  systemctl enable --now zorvane-seat.service zorvane-runner.service
  echo "The seat helper and the runner run; the client shows once $DESKTOP_USER's desktop has started."
fi
