#!/bin/bash
# A boss fight full screen on a 3840x2160 screen. The picture is 2880x2160 between two black bars
# of 480; the 3D scene has more pixels than it is drawn at, so it is drawn at 1440x1080 and shown
# with each pixel as a 2 by 2 square, which the screenshot of the sky under the HUD shows.
#
# usage: large_screen_e2e.sh <game folder> <boss probe> <folder for the screenshots>
set -euo pipefail

game_dir=$(realpath "$1")
probe_exe=$(realpath "$2")
shots_dir=$3

. "$(dirname "$0")/../support/e2e_session.sh"
e2e_need_tools Xvfb xdotool xwininfo import convert compare
step_timeout=$E2E_STEP_TIMEOUT

e2e_begin "$shots_dir"
work=$E2E_WORK
e2e_link_game_files "$game_dir" "$work/game"
e2e_start_x "$step_timeout" 3840x2160

e2e_launch "$work/game" "" env VELMOR_PROBE_FULL_SCREEN=1 LIBGL_ALWAYS_SOFTWARE=1 "$probe_exe" 3 30 3 - 2
e2e_wait_for_window "Velmor Corvane" "$step_timeout"
for _ in $(seq 1 $((step_timeout * 10))); do
    grep -q '^shot 1' "$work/game.out" 2>/dev/null && break
    e2e_game_ended && fail "the boss probe ended before its screenshot"
    sleep 0.1
done
size=$(xwininfo -id "$E2E_WINDOW" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
[ "$size" = 3840x2160 ] || fail "the window is $size, not the screen"
import -window root "$work/root.png"
rm -f "$work/game/shot.wait"
convert "$work/root.png" -resize 50% "$shots_dir/boss-large.png"

for bar in 480x2160+0+0 480x2160+3360+0; do
    convert "$work/root.png" -crop "$bar" +repage "$work/bar.png"
    [ "$(convert "$work/bar.png" -colorspace Gray -format '%[fx:int(255*maxima)]' info:)" -eq 0 ] ||
        fail "the bar $bar is not black"
done
convert "$work/root.png" -crop 2880x2160+480+0 +repage "$work/picture.png"
[ "$(convert "$work/picture.png" -colorspace Gray -format '%[fx:int(255*mean)]' info:)" -gt 3 ] ||
    fail "the picture is black"
# Below the HUD and away from its texts, on even window pixels: the scene's own pixels, each a
# 2 by 2 square, so taking one of four and doubling it again gives the same picture.
convert "$work/root.png" -crop 2000x1200+920+600 +repage "$work/sky.png"
convert "$work/sky.png" -filter point -sample 50% -sample 200% "$work/sky-squares.png"
n=$(compare -metric AE "$work/sky.png" "$work/sky-squares.png" null: 2>&1 >/dev/null | awk '{print int($1)}' || true)
cp "$work/sky.png" "$shots_dir/sky.png"
[ -n "$n" ] && [ "$n" -le 24000 ] || fail "the scene is not drawn in 2 by 2 squares ($n pixels of 2400000 differ)"
e2e_wait_for_exit "$step_timeout" || fail "the boss probe did not end"
[ "$E2E_STATUS" = 0 ] || fail "the boss probe ended with status $E2E_STATUS"
echo "PASS: 3840x2160 full screen, black bars, the 3D scene at half size in 2 by 2 squares ($n pixels off)"
