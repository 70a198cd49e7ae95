#!/bin/bash
# Plays the built game as a player would: a virtual X server, the OpenGL driver on Mesa's software
# renderer, "n" typed at the console question, keys sent to the window. It walks the menu into the
# settings, switches the music off, goes back, quits, and checks the screen at every step, the exit
# status and the four save files.
#
# usage: menu_e2e.sh <game executable> <ready-to-run game folder> <folder for the screenshots>
set -euo pipefail

game_exe=$(realpath "$1")
game_dir=$(realpath "$2")
shots_dir=$3

. "$(dirname "$0")/../support/e2e_session.sh"
step_timeout=$E2E_STEP_TIMEOUT  # seconds; generous for a loaded machine
E2E_KEY_HOLD=0.3                # the game polls presses once per frame

e2e_begin "$shots_dir"
work=$E2E_WORK
mkdir -p "$work/expected"
e2e_link_game_files "$game_dir" "$work/game"

# --- a display of our own, and the game started as a player starts it ---------------------
e2e_start_x "$step_timeout"
e2e_start_game "$work/game" "$game_exe"
e2e_wait_for_window "Velmor Corvane" "$step_timeout"
e2e_keys_to_window

title=$(xdotool getwindowname "$E2E_WINDOW")
case "$title" in
"Velmor Corvane - FPS:"*) ;;
*) fail "window title is '$title'" ;;
esac
width=$(xwininfo -id "$E2E_WINDOW" | awk '/Width:/ {print $2}')
height=$(xwininfo -id "$E2E_WINDOW" | awk '/Height:/ {print $2}')
[ "$width" = 640 ] && [ "$height" = 480 ] || fail "window is ${width}x${height}, not 640x480"

# --- what each screen must look like, made from the game's own pictures ----------------------
res="$work/game/resources"
have_pictures=yes
for picture in corvane_logo.jpg menu01.png menu02.png menu03.png settings.png; do
    [ -f "$res/$picture" ] || have_pictures=no
done

# The menu: the logo, the highlight at $1 under the four items.
expect_menu() {
    convert "$res/corvane_logo.jpg" \
        "$res/menu02.png" -geometry "$1" -composite \
        "$res/menu01.png" -geometry +161+325 -composite -alpha off "$2"
}
# The settings: the logo, the highlight at $1 and the marks at $2 and $3 under the settings picture.
expect_settings() {
    convert "$res/corvane_logo.jpg" \
        "$res/menu02.png" -geometry "$1" -composite \
        "$res/menu03.png" -geometry "$2" -composite \
        "$res/menu03.png" -geometry "$3" -composite \
        "$res/settings.png" -geometry +0+0 -composite -alpha off "$4"
}

# Pixels of a region that differ by more than the fuzz (texture filtering, JPEG, blending).
differing() { # expected shot geometry
    convert "$1" -crop "$3" +repage "$work/a.png"
    convert "$2" -crop "$3" +repage "$work/b.png"
    # compare reports the count on stderr and exits 1 when any pixel differs.
    compare -metric AE -fuzz 12% "$work/a.png" "$work/b.png" null: 2>&1 >/dev/null | awk '{print int($1)}' || true
}

# Regions: the logo above the menu, the menu items, the settings panel, and the whole screen.
logo_region=640x320+0+0
menu_region=318x116+161+325
panel_region=460x250+90+160
screen_region=640x480+0+0

matches() { # expected shot region...
    local expected=$1 shot=$2
    shift 2
    for region in "$@"; do
        local w=${region%%x*} rest=${region#*x}
        local h=${rest%%+*}
        local allowed=$((w * h / 100)) # 1 per cent
        local n
        n=$(differing "$expected" "$shot" "$region")
        [ -n "$n" ] && [ "$n" -le "$allowed" ] || return 1
    done
    return 0
}

shot_count=0
last_key=""
last_screen=""
# Waits until the screen shows the expected picture in the given regions; keeps the last screenshot.
# A key press that fell between two frames of a very slow machine is sent again, but only while the
# screen still shows exactly what it showed before the key.
wait_for_screen() { # name expected region...
    local name=$1 expected=$2
    shift 2
    shot_count=$((shot_count + 1))
    local shot
    shot="$shots_dir/$(printf '%02d' "$shot_count")-$name.png"
    if [ "$have_pictures" = no ]; then
        sleep 4
        import -window root "$shot"
        return 0
    fi
    for attempt in $(seq 1 $((step_timeout * 2))); do
        [ -f "$work/game.status" ] && fail "the game ended at '$name' (status $(cat "$work/game.status"))"
        import -window root "$shot" 2>/dev/null || true
        if [ -s "$shot" ] && matches "$expected" "$shot" "$@"; then
            cp "$expected" "$shots_dir/$(printf '%02d' "$shot_count")-$name.expected.png"
            echo "ok: $name"
            last_screen=$expected
            return 0
        fi
        if [ $((attempt % 20)) = 0 ] && [ -n "$last_key" ] && [ -s "$shot" ] &&
            matches "$last_screen" "$shot" "$screen_region"; then
            echo "note: '$last_key' was not seen; sending it again"
            key "$last_key"
        fi
        sleep 0.5
    done
    cp "$expected" "$shots_dir/$(printf '%02d' "$shot_count")-$name.expected.png"
    fail "the screen never showed '$name'"
}

key() {
    last_key=$1
    e2e_press "$1"
}

e="$work/expected"
if [ "$have_pictures" = yes ]; then
    expect_menu +170+338 "$e/menu-start.png"
    expect_menu +170+388 "$e/menu-settings.png"
    expect_menu +329+388 "$e/menu-quit.png"
    expect_settings +132+198 +312+195 +312+242 "$e/settings-music-on.png"
    expect_settings +132+198 +422+195 +312+242 "$e/settings-music-off.png"
    expect_settings +132+245 +422+195 +312+242 "$e/settings-sound-row.png"
    expect_settings +248+340 +422+195 +312+242 "$e/settings-back-row.png"
else
    echo "note: the game's pictures are missing; the screens are only photographed, not compared"
fi

# The logo fades in over 2 s, then the items appear with the highlight on "start".
wait_for_screen menu "$e/menu-start.png" "$logo_region" "$menu_region" "$screen_region"
key Down
wait_for_screen menu-on-settings "$e/menu-settings.png" "$menu_region" "$screen_region"
key x
wait_for_screen settings "$e/settings-music-on.png" "$logo_region" "$panel_region" "$screen_region"
key Right
wait_for_screen music-off "$e/settings-music-off.png" "$panel_region" "$screen_region"
key Down
wait_for_screen sound-row "$e/settings-sound-row.png" "$panel_region"
key Down
wait_for_screen back-row "$e/settings-back-row.png" "$panel_region"
key x
wait_for_screen back-in-menu "$e/menu-settings.png" "$logo_region" "$menu_region" "$screen_region"
key Right
wait_for_screen menu-on-quit "$e/menu-quit.png" "$menu_region"
key x

# --- the end ---------------------------------------------------------------------------
e2e_wait_for_exit "$step_timeout" || fail "the game did not end after Quit"
[ "$E2E_STATUS" = 0 ] || fail "exit status $E2E_STATUS after Quit"

question=$'Do you want the game to run in fullscreen mode?\n Press \'Y\', and then intro, if you do.\n Press any other key, and then intro, if you do not.'
[ "$(cat "$work/game.out")" = "$question" ] || fail "console output was: $(cat "$work/game.out")"

hex() { od -An -v -tx1 "$1" | tr -d ' \n'; }
check_file() { # name expected-hex
    [ -f "$work/game/$1" ] || fail "save file $1 is missing"
    [ "$(hex "$work/game/$1")" = "$2" ] || fail "save file $1 holds $(hex "$work/game/$1"), expected $2"
}
check_file settings 0001
check_file pname 00
check_file stats "$(printf '0%.0s' $(seq 1 64))"
check_file scores "$(printf '05454d505459%s' 00000000 00000000 00000000 00000000 00000000)"
leftovers=$(cd "$work/game" && ls | grep -v -x -e resources -e levels -e settings -e pname -e stats -e scores || true)
[ -z "$leftovers" ] || fail "unexpected files beside the save files: $leftovers"

echo "PASS: menu, settings, music off, quit; status 0; save files as expected"
