#!/bin/sh
# Tries the workstation's set-up with a real LightDM on this machine, screen or not, systemd or not: installs
# Debian's LightDM (and Xvfb, openbox, xprop, xauth, the bus and python3 where they are missing) with no service
# started, runs scripts/workstation/try-display-manager.sh lightdm (the set-up's files, LightDM with Xvfb as its X
# server and the set-up's greeter, the built seat helper, customers served one after another: each gets a new X
# server with a new cookie, the last server's cookie and his refused on it, LightDM's copy of the cookie in its own
# folder), prints PASS or FAIL, and takes back what it installed. Not part of the test suite. Run as root from a
# built tree (the seat helper, the gate, the greeter, the client and the runner in build/bin):
#
#   scripts/try-lightdm.sh
set -u
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || { echo "Run this as root." >&2; exit 1; }
INSTALLED=""
POLICY=""
AFTER=""
DEFAULT_DM="$(cat /etc/X11/default-display-manager 2>/dev/null)"
installed() { dpkg-query -W -f '${db:Status-Abbrev} ${Package}\n' 2>/dev/null | awk '$1 == "ii" { print $2 }' | sort; }
cleanup() {
  trap '' INT TERM
  if [ -n "$INSTALLED" ]; then
    # shellcheck disable=SC2086 # package names hold no blanks
    env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q $INSTALLED > /dev/null 2>&1 ||
      echo "The packages installed for the trial could not all be removed: $INSTALLED" >&2
    # What LightDM made while it ran.
    rm -rf /var/run/lightdm /var/lib/lightdm /var/lib/lightdm-data /var/log/lightdm /var/cache/lightdm
    # The package names itself the machine's display manager, and its purge leaves that.
    [ -n "$DEFAULT_DM" ] || [ "$(cat /etc/X11/default-display-manager 2>/dev/null)" != /usr/sbin/lightdm ] ||
      rm -f /etc/X11/default-display-manager
    echo "Removed again: $(echo $INSTALLED)"
  fi
  [ -z "$POLICY" ] || rm -f /usr/sbin/policy-rc.d
  [ -z "$AFTER" ] || rm -f "$AFTER"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

WANTED=""
command -v lightdm >/dev/null || WANTED="$WANTED lightdm"
command -v Xvfb >/dev/null || WANTED="$WANTED xvfb"
command -v openbox-session >/dev/null || WANTED="$WANTED openbox"
command -v xprop >/dev/null || WANTED="$WANTED x11-utils"
command -v xauth >/dev/null || WANTED="$WANTED xauth"
command -v dbus-daemon >/dev/null || WANTED="$WANTED dbus"
[ -x /usr/bin/python3 ] || WANTED="$WANTED python3"
if [ -n "$WANTED" ]; then
  before="$(installed)"
  AFTER="$(mktemp)"
  # The packages' scripts start no service: the trial runs LightDM itself, and stops it.
  if [ ! -e /usr/sbin/policy-rc.d ]; then
    printf '#!/bin/sh\nexit 101\n' > /usr/sbin/policy-rc.d
    chmod 0755 /usr/sbin/policy-rc.d
    POLICY=yes
  fi
  # shellcheck disable=SC2086
  if ! env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $WANTED > /dev/null 2>&1; then
    apt-get update -q > /dev/null 2>&1
    # shellcheck disable=SC2086
    env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $WANTED > /dev/null 2>&1
  fi
  installed > "$AFTER"
  INSTALLED="$(printf '%s\n' "$before" | comm -13 - "$AFTER")"
  [ -n "$INSTALLED" ] && echo "Installed for the trial: $(echo $INSTALLED)"
  command -v lightdm >/dev/null || { echo "FAIL: LightDM could not be installed"; exit 1; }
fi
echo "LightDM $(dpkg-query -W -f '${Version}' lightdm)"
if sh scripts/workstation/try-display-manager.sh lightdm; then
  echo PASS
  exit 0
fi
echo FAIL
exit 1
