#!/bin/sh
# Installs the Debian 12 packages the project needs, and only those that are missing.
#   install-deps.sh          what building and playing the game needs (game, asset tools, service)
#   install-deps.sh --tests  that, and what the test suite and packaging checks need on top
# Safe to run again: with nothing missing it changes nothing and downloads nothing.
set -eu

PLAY_PACKAGES="
build-essential cmake pkg-config
libirrlicht-dev
libsdl2-dev libsdl2-mixer-dev
libxrandr-dev
libfreetype-dev fonts-dejavu-core fonts-dejavu-extra libpng-dev libjpeg-dev zlib1g-dev
libmp3lame-dev
libsqlite3-dev libpq-dev libmicrohttpd-dev libcpp-httplib-dev libssl-dev
libgl1-mesa-dri libglx-mesa0 libgl-dev libx11-dev
"

TEST_PACKAGES="
git ca-certificates
googletest libgtest-dev libgmock-dev libbenchmark-dev
sqlite3 postgresql nginx-light
xvfb xauth xdotool x11-utils imagemagick openbox
libgl1-mesa-dev mesa-utils
chromium
curl procps psmisc
e2fsprogs mount
desktop-file-utils appstream lintian file
"

PACKAGES=$PLAY_PACKAGES
case "${1:-}" in
  --tests) PACKAGES="$PLAY_PACKAGES $TEST_PACKAGES" ;;
  "") ;;
  *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac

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
