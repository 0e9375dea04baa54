#!/bin/sh
# Installs the Debian 12 packages the build and the tests need; skips what is already there.
set -eu
PKGS="cmake ninja-build g++ ccache pkg-config locales \
 qt6-base-dev qt6-translations-l10n \
 libsqlite3-dev sqlite3 libpq-dev libsodium-dev libgtest-dev libgmock-dev \
 postgresql-15 xvfb xauth iputils-ping \
 libxcb-ewmh-dev libglib2.0-dev gsettings-desktop-schemas \
 libcurl4-openssl-dev pure-ftpd \
 libcups2-dev cups-daemon cups-client libpoppler-cpp-dev poppler-utils qt6-webengine-dev qt6-multimedia-dev \
 openbox libxcb-xtest0-dev xinput x11-utils \
 libxcb-res0-dev libxcb-xinput-dev libxcb-xkb-dev libxcb-randr0-dev libxcb-dpms0-dev x11-xserver-utils x11-xkb-utils \
 squashfuse fuse3 squashfs-tools openssh-server liblightdm-gobject-dev acl attr"
missing=""
for p in $PKGS; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing:$missing"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
