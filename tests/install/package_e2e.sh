#!/bin/bash
# The Debian package: built with CPack, checked by lintian, unpacked into a scratch root and the
# game started from it far enough to show its menu; its launcher has no replay to show yet.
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
[ -n "$DEB" ] || fail "no package made"
dpkg-deb -f "$DEB" Depends | grep -q libirrlicht || fail "the dependencies were not read from the libraries: $(dpkg-deb -f "$DEB" Depends)"

lintian --no-tag-display-limit "$DEB" >"$E2E_WORK/lintian.log" 2>&1 || true
if grep -q '^E:' "$E2E_WORK/lintian.log"; then
    cat "$E2E_WORK/lintian.log" >&2
    fail "lintian reports errors"
fi
echo "ok: lintian: $(grep -c '^[EW]:' "$E2E_WORK/lintian.log") errors and warnings"
dpkg-deb -c "$DEB" | grep -q ' \./usr/libexec/velmor-corvane/velmor-replay$' || fail "the package holds no velmor-replay"

ROOT=$E2E_WORK/pkgroot
dpkg-deb -x "$DEB" "$ROOT" || fail "dpkg-deb -x"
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
echo "PASS: $(basename "$DEB") passes lintian and its game shows the menu (screenshot in $E2E_SHOTS)"
