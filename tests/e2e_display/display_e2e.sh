#!/bin/bash
# The game on a 1920x1080 screen, as a player sees it at two sizes and full screen: the menu in its
# 640x480 window; the window resized to 1280x960, where the picture must be the 640x480 one with
# every pixel doubled (crisp); F11 to full screen, where the picture fills the screen's height
# between black bars; F11 back to the window; a game started and switched to full screen with
# Alt+Enter and back, still playing; and a boss fight drawn full screen. No window manager runs,
# so full screen is the window made as large as the screen. The screenshots stay in SHOTS_DIR.
#
# usage: display_e2e.sh <game executable> <game folder> <boss probe> <folder for the screenshots>
set -euo pipefail

game_exe=$(realpath "$1")
game_dir=$(realpath "$2")
probe_exe=$(realpath "$3")
shots_dir=$4

. "$(dirname "$0")/../support/e2e_session.sh"
e2e_need_tools Xvfb xdotool xwininfo import convert compare
step_timeout=$E2E_STEP_TIMEOUT
E2E_KEY_HOLD=0.3

e2e_begin "$shots_dir"
work=$E2E_WORK
e2e_link_game_files "$game_dir" "$work/game"
e2e_start_x "$step_timeout" 1920x1080
e2e_start_game "$work/game" "$game_exe"
e2e_wait_for_window "Velmor Corvane" "$step_timeout"
e2e_wait_for_frames "$step_timeout" || fail "the game drew no frame"
# Without a window manager the keyboard follows the pointer, which stays on the window's first
# place: inside it at every size.
e2e_keys_follow_pointer

res="$work/game/resources"
window_size() { xwininfo -id "$E2E_WINDOW" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
wait_for_size() { # WxH
    local _
    for _ in $(seq 1 $((step_timeout * 10))); do
        [ "$(window_size)" = "$1" ] && return 0
        sleep 0.1
    done
    fail "the window is $(window_size), not $1"
}
screen() { import -window root "$work/root.png" && convert "$work/root.png" -crop "$1" +repage "$2"; }
# Pixels of two pictures of one size that differ by more than FUZZ.
differing() { compare -metric AE -fuzz "$3" "$1" "$2" null: 2>&1 >/dev/null | awk '{print int($1)}' || true; }
brightest() { convert "$1" -colorspace Gray -format '%[fx:int(255*maxima)]' info:; }
mean_level() { convert "$1" -colorspace Gray -format '%[fx:int(255*mean)]' info:; }

# The menu once it has faded in and its items are lit: the logo with the highlight and the items.
convert "$res/corvane_logo.jpg" "$res/menu02.png" -geometry +170+338 -composite \
    "$res/menu01.png" -geometry +161+325 -composite -alpha off "$work/menu.png"
wait_for_screen() { # name geometry expected fuzz allowed-pixels
    local _ n=""
    for _ in $(seq 1 $((step_timeout * 2))); do
        screen "$2" "$shots_dir/$1.png"
        if [ "$(identify -format '%wx%h' "$shots_dir/$1.png")" = "${2%%+*}" ]; then
            n=$(differing "$3" "$shots_dir/$1.png" "$4")
            [ -n "$n" ] && [ "$n" -le "$5" ] && { echo "ok: $1 ($n pixels off)"; return 0; }
        fi
        sleep 0.5
    done
    fail "the screen never showed $1 ($n pixels off, $5 allowed)"
}

# --- 1x: the 640x480 window --------------------------------------------------------------------
[ "$(window_size)" = 640x480 ] || fail "the window opened at $(window_size)"
wait_for_screen menu-1x 640x480+0+0 "$work/menu.png" 12% 3072

# --- 2x: the window resized by the player; every layout pixel becomes 2x2 window pixels ----------
xdotool windowsize "$E2E_WINDOW" 1280 960
wait_for_size 1280x960
convert "$shots_dir/menu-1x.png" -filter point -resize 200% "$work/menu-2x-expected.png"
wait_for_screen menu-2x 1280x960+0+0 "$work/menu-2x-expected.png" 2% 0

# --- full screen: F11; the picture 1440x1080 in the middle, black bars beside it ------------------
e2e_press F11
wait_for_size 1920x1080
convert "$shots_dir/menu-1x.png" -filter point -resize 1440x1080 "$work/menu-full-expected.png"
# Nearest-pixel scaling by 2.25 makes some layout pixels 2 and some 3 window pixels wide: edges
# fall a pixel apart from the point-resized expectation.
wait_for_screen menu-full 1440x1080+240+0 "$work/menu-full-expected.png" 12% 46656
screen 1920x1080+0+0 "$shots_dir/menu-full-screen.png"
for bar in 240x1080+0+0 240x1080+1680+0; do
    screen "$bar" "$work/bar.png"
    [ "$(brightest "$work/bar.png")" -eq 0 ] || fail "the bar $bar is not black"
done
echo "ok: black bars beside the full-screen picture"

# --- F11 again: back to the window of the chosen scale (1x) ---------------------------------------
e2e_press F11
wait_for_size 640x480
wait_for_screen menu-back 640x480+0+0 "$shots_dir/menu-1x.png" 2% 0

# --- a game switched to full screen and back with Alt+Enter, still in play ------------------------
e2e_press x
sleep 5 # the menu fades out, the stage fades in
screen 640x480+0+0 "$shots_dir/play-1x.png"
e2e_press alt+Return
wait_for_size 1920x1080
sleep 2
screen 1920x1080+0+0 "$shots_dir/play-full.png"
convert "$shots_dir/play-full.png" -crop 1440x1080+240+0 +repage "$work/play-picture.png"
[ "$(mean_level "$work/play-picture.png")" -gt 3 ] || fail "the full-screen play picture is black"
# The HUD's hull frame (white, layout 76..235 at y 4) scaled by 2.25: bright at the picture's top left.
convert "$work/play-picture.png" -crop 360x12+171+8 +repage "$work/hud.png"
[ "$(brightest "$work/hud.png")" -gt 200 ] || fail "no HUD at the top of the full-screen picture"
screen 240x1080+0+0 "$work/bar.png"
[ "$(brightest "$work/bar.png")" -eq 0 ] || fail "the left bar is not black in play"
e2e_press alt+Return
wait_for_size 640x480
sleep 1
screen 640x480+0+0 "$shots_dir/play-back.png"
# Still flying: the hull bar is where the HUD draws it, and no key of the switch reached the game
# (Enter is no key of the stage, and the game carries on).
convert "$shots_dir/play-back.png" -crop 160x2+76+4 +repage "$work/hud.png"
[ "$(brightest "$work/hud.png")" -gt 200 ] || fail "no HUD after coming back from full screen"
e2e_game_running || fail "the game ended while switching"
echo "ok: a game played through two switches"
e2e_stop_game

# --- a boss fight drawn full screen ------------------------------------------------------------------
e2e_launch "$work/game" "" env VELMOR_PROBE_FULL_SCREEN=1 LIBGL_ALWAYS_SOFTWARE=1 "$probe_exe" 1 47 3 - 2
e2e_wait_for_window "Velmor Corvane" "$step_timeout"
for _ in $(seq 1 $((step_timeout * 10))); do
    grep -q '^shot 1' "$work/game.out" 2>/dev/null && break
    e2e_game_ended && fail "the boss probe ended before its screenshot"
    sleep 0.1
done
[ "$(window_size)" = 1920x1080 ] || fail "the boss probe's window is $(window_size)"
screen 1920x1080+0+0 "$shots_dir/boss-full.png"
rm -f "$work/game/shot.wait"
convert "$shots_dir/boss-full.png" -crop 1440x1080+240+0 +repage "$work/boss-picture.png"
[ "$(mean_level "$work/boss-picture.png")" -gt 3 ] || fail "the full-screen boss picture is black"
convert "$shots_dir/boss-full.png" -crop 240x1080+1680+0 +repage "$work/bar.png"
[ "$(brightest "$work/bar.png")" -eq 0 ] || fail "the right bar is not black in the boss fight"
e2e_wait_for_exit "$step_timeout" || fail "the boss probe did not end"
[ "$E2E_STATUS" = 0 ] || fail "the boss probe ended with status $E2E_STATUS"

echo "PASS: 1x, 2x and full-screen pictures; F11 and Alt+Enter both ways; boss fight full screen"
