#!/bin/bash
# The two Debian packages, the game (velmor-corvane) and the score service (velmor-scored): built
# with CPack, checked by lintian and for what each holds (a player's package holds no server),
# unpacked into a scratch root and the game started from it far enough to show its menu; its
# launcher has no replay to show yet.
# Usage: package_e2e.sh BUILD_DIR SHOTS_DIR
set -u
BUILD=$(cd "$1" && pwd)
. "$(dirname "$0")/../support/e2e_session.sh"
e2e_need_tools Xvfb xdotool import convert cpack lintian dpkg-deb
e2e_begin "$2"
e2e_start_x 10

(cd "$BUILD" && cpack -G DEB -B "$E2E_WORK/pkg") >"$E2E_WORK/cpack.log" 2>&1 || {
    cat "$E2E_WORK/cpack.log" >&2
    fail "cpack failed"
}
DEB=$(ls "$E2E_WORK"/pkg/velmor-corvane_*.deb 2>/dev/null | head -n 1)
SERVICE_DEB=$(ls "$E2E_WORK"/pkg/velmor-scored_*.deb 2>/dev/null | head -n 1)
[ -n "$DEB" ] || fail "no game package made"
[ -n "$SERVICE_DEB" ] || fail "no service package made"
[ "$(ls "$E2E_WORK"/pkg/*.deb | wc -l)" = 2 ] || fail "other packages than the two: $(ls "$E2E_WORK"/pkg/*.deb)"
dpkg-deb -f "$DEB" Depends | grep -q libirrlicht || fail "the dependencies were not read from the libraries: $(dpkg-deb -f "$DEB" Depends)"
dpkg-deb -f "$SERVICE_DEB" Depends | grep -q libsqlite3 ||
    fail "the service's dependencies were not read from its libraries: $(dpkg-deb -f "$SERVICE_DEB" Depends)"
version=$(dpkg-deb -f "$DEB" Version)
# The service re-plays uploads with the game's own velmor-replay: the very same version.
dpkg-deb -f "$SERVICE_DEB" Depends | grep -q "velmor-corvane (= $version)" ||
    fail "the service does not depend on its game's version: $(dpkg-deb -f "$SERVICE_DEB" Depends)"
if dpkg-deb -f "$DEB" Depends | grep -Eq 'libsqlite|libpq|httplib|microhttpd'; then
    fail "the game depends on the service's libraries: $(dpkg-deb -f "$DEB" Depends)"
fi

for package in "$DEB" "$SERVICE_DEB"; do
    lintian --no-tag-display-limit "$package" >"$E2E_WORK/lintian.log" 2>&1 || true
    if grep -q '^E:' "$E2E_WORK/lintian.log"; then
        cat "$E2E_WORK/lintian.log" >&2
        fail "lintian reports errors on $(basename "$package")"
    fi
    echo "ok: lintian on $(basename "$package"): $(grep -c '^[EW]:' "$E2E_WORK/lintian.log") errors and warnings"
done

# What each package holds: the game and its replay tool, or the service with its unit and page.
holds() { dpkg-deb -c "$1" | awk '{ print $6 }' | grep -qx "$2"; }
for file in ./usr/bin/velmor-corvane ./usr/libexec/velmor-corvane/velmor-corvane \
    ./usr/libexec/velmor-corvane/velmor-replay ./usr/share/velmor-corvane/levels/level1 \
    ./usr/share/man/man6/velmor-corvane.6.gz ./usr/share/doc/velmor-corvane/copyright; do
    holds "$DEB" "$file" || fail "the game package holds no $file"
done
for file in ./usr/bin/velmor-scored ./usr/lib/systemd/system/velmor-scored.service \
    ./usr/share/man/man8/velmor-scored.8.gz ./usr/share/doc/velmor-scored/copyright; do
    holds "$SERVICE_DEB" "$file" || fail "the service package holds no $file"
    holds "$DEB" "$file" && fail "the game package holds the service's $file"
done
if dpkg-deb -c "$SERVICE_DEB" | awk '{ print $6 }' | grep -q 'velmor-corvane'; then
    fail "the service package holds the game's files: $(dpkg-deb -c "$SERVICE_DEB" | grep velmor-corvane)"
fi
echo "ok: the game's package holds no server, the service's package its unit and manual page"

ROOT=$E2E_WORK/pkgroot
dpkg-deb -x "$DEB" "$ROOT" || fail "dpkg-deb -x"
dpkg-deb -x "$SERVICE_DEB" "$ROOT" || fail "dpkg-deb -x of the service"
grep -q '^ExecStart=/usr/bin/velmor-scored ' "$ROOT/usr/lib/systemd/system/velmor-scored.service" ||
    fail "the packaged unit does not start /usr/bin/velmor-scored"
HOME_DIR=$E2E_WORK/home
mkdir -p "$HOME_DIR"
e2e_launch "$E2E_WORK" "" env -u XDG_DATA_HOME HOME="$HOME_DIR" LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy \
    "$ROOT/usr/bin/velmor-corvane"
e2e_wait_for_window "Velmor Corvane" 20
e2e_wait_for_frames 30 || fail "the packaged game drew no frames"
sleep 3 # the menu fades in
import -window "$E2E_WINDOW" "$E2E_SHOTS/menu.png" 2>/dev/null || fail "screenshot"
e2e_quit_from_menu 30 || fail "the packaged game did not end after Quit"
[ "$E2E_STATUS" = 0 ] || fail "the packaged game ended with status $E2E_STATUS"
brightness=$(convert "$E2E_SHOTS/menu.png" -colorspace Gray -format "%[fx:mean]" info:)
awk -v m="$brightness" 'BEGIN { exit !(m > 0.05) }' || fail "the packaged game's menu is not on screen (mean $brightness)"
[ -f "$HOME_DIR/.local/share/velmor-corvane/settings" ] || fail "the packaged game kept no save files in the player's folder"
status=0
env -u XDG_DATA_HOME HOME="$HOME_DIR" "$ROOT/usr/bin/velmor-corvane" --replay best </dev/null 2>"$E2E_WORK/replay.err" || status=$?
[ "$status" = 1 ] && grep -q "no best game to watch" "$E2E_WORK/replay.err" ||
    fail "--replay best with no replay: status $status, $(cat "$E2E_WORK/replay.err")"
echo "PASS: $(basename "$DEB") and $(basename "$SERVICE_DEB") pass lintian, hold what they should, and the game shows the menu (screenshot in $E2E_SHOTS)"
