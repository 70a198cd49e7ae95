#!/bin/sh
# Installs every Debian 12 package the game, its tools, its score service and its tests need.
# Safe to run again: apt-get skips what is already there.
set -eu

PACKAGES="
build-essential cmake pkg-config git ca-certificates
libirrlicht-dev
libsdl2-dev libsdl2-mixer-dev
libfreetype-dev fonts-dejavu-core libpng-dev libjpeg-dev zlib1g-dev
libmp3lame-dev
libsqlite3-dev sqlite3 libcpp-httplib-dev libssl-dev
googletest libgtest-dev libgmock-dev libbenchmark-dev
xvfb xauth xdotool x11-utils imagemagick
libgl1-mesa-dri libglx-mesa0 libgl1-mesa-dev mesa-utils
chromium
curl procps psmisc
"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done

if [ -n "$missing" ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  # shellcheck disable=SC2086
  $SUDO apt-get install -y --no-install-recommends $missing
fi
