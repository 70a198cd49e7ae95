#!/bin/bash
# The game under a window manager (Openbox) on a 1920x1080 screen: F11 asks the manager for its
# full screen, which covers the whole screen with the picture between black bars; F11 again gives
# the window back at 640x480. The screenshots stay in SHOTS_DIR.
#
# usage: window_manager_e2e.sh <game executable> <game folder> <folder for the screenshots>
set -euo pipefail

game_exe=$(realpath "$1")
game_dir=$(realpath "$2")
shots_dir=$3

. "$(dirname "$0")/../support/e2e_session.sh"
e2e_need_tools Xvfb xdotool xwininfo xprop import convert openbox
step_timeout=$E2E_STEP_TIMEOUT
E2E_KEY_HOLD=0.3

e2e_begin "$shots_dir"
work=$E2E_WORK
e2e_link_game_files "$game_dir" "$work/game"
e2e_start_x "$step_timeout" 1920x1080
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
e2e_on_exit "kill $wm_pid"
for _ in $(seq 1 $((step_timeout * 10))); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || fail "openbox did not start"

e2e_start_game "$work/game" "$game_exe"
e2e_wait_for_window "Velmor Corvane" "$step_timeout"
e2e_wait_for_frames "$step_timeout" || fail "the game drew no frame"
e2e_keys_to_window

window_size() { xwininfo -id "$E2E_WINDOW" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
wait_for() { # WxH yes|no: the size, and whether the manager holds the window full screen
    local _
    for _ in $(seq 1 $((step_timeout * 10))); do
        local full=no
        xprop -id "$E2E_WINDOW" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_FULLSCREEN && full=yes
        [ "$(window_size)" = "$1" ] && [ "$full" = "$2" ] && return 0
        sleep 0.1
    done
    fail "the window is $(window_size), full screen state: $(xprop -id "$E2E_WINDOW" _NET_WM_STATE), not $1 ($2)"
}

wait_for 640x480 no
sleep 3 # the menu fades in
e2e_press F11
wait_for 1920x1080 yes
sleep 1
import -window root "$shots_dir/menu-full.png"
convert "$shots_dir/menu-full.png" -crop 240x1080+0+0 +repage "$work/bar.png"
[ "$(convert "$work/bar.png" -colorspace Gray -format '%[fx:int(255*maxima)]' info:)" -eq 0 ] || fail "the left bar is not black"
convert "$shots_dir/menu-full.png" -crop 1440x1080+240+0 +repage "$work/picture.png"
[ "$(convert "$work/picture.png" -colorspace Gray -format '%[fx:int(255*mean)]' info:)" -gt 3 ] || fail "the picture is black"
echo "ok: the window manager's full screen, the picture between black bars"
e2e_press F11
wait_for 640x480 no
import -window root "$shots_dir/menu-window.png"
echo "PASS: F11 into the window manager's full screen and back"
