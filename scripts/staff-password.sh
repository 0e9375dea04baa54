#!/bin/sh
# Sets the workstation's staff password once: when the client's settings hold none, asks for it (twice, without
# echo on a terminal) or takes CAFE_STAFF_PASSWORD for an unattended set-up, and has the client store only its
# hash. The options window changes it later.
# Usage: scripts/staff-password.sh SETTINGS_INI CLIENT_PROGRAM (with XDG_CONFIG_HOME as the client will have it)
set -eu
INI="$1"
CLIENT="$2"
if [ -f "$INI" ] && grep -q '^AdminPassword=..*' "$INI"; then
  exit 0
fi
if [ -n "${CAFE_STAFF_PASSWORD:-}" ]; then
  PASSWORD="$CAFE_STAFF_PASSWORD"
else
  TTY=false
  if [ -t 0 ]; then
    TTY=true
    stty -echo
    trap 'stty echo' EXIT INT TERM
  fi
  printf 'No staff password is set for this workstation. Staff password: ' >&2
  read -r PASSWORD || PASSWORD=""
  printf '\nThe same once more: ' >&2
  read -r AGAIN || AGAIN=""
  printf '\n' >&2
  if $TTY; then stty echo; fi
  if [ "$PASSWORD" != "$AGAIN" ]; then
    echo "The two passwords differ; nothing was stored." >&2
    exit 1
  fi
fi
printf '%s\n' "$PASSWORD" | "$CLIENT" --set-staff-password
chmod 600 "$INI"
echo "Staff password stored (as a hash) in $INI." >&2
