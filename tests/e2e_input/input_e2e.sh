#!/bin/bash
# The built game as a player with a keyboard finds it, started where ALSA finds no sound card:
# it prints nothing but its question and plays silently; fire is moved to Space on the options
# screen (Escape, give up's key, refused on the way); a game is played with Space and given up
# with Escape; the name is typed and confirmed with Enter; Space quits from the menu.
# Usage: input_e2e.sh GAME GAME_DIR SHOTS_DIR
set -u
GAME=$1
GAME_DIR=$(cd "$2" && pwd)
. "$(dirname "$0")/../support/e2e_session.sh"
. "$(dirname "$0")/../e2e_play/session.sh"
e2e_need_tools Xvfb xdotool import convert
play_session_begin "$3"
e2e_link_game_files "$GAME_DIR" "$E2E_WORK"

# ALSA alone, on a card no machine has: what a machine without a sound card gives.
e2e_launch "$E2E_WORK" n env LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=alsa AUDIODEV=hw:31 \
    VELMOR_SCORE_SERVICE=127.0.0.1:1 "$GAME"
e2e_wait_for_window "Velmor Corvane" 30
e2e_wait_for_frames 30 || fail "no frames"
e2e_keys_follow_pointer
sleep 3 # the menu fades in

e2e_press Down # settings
e2e_press x
sleep 0.3
e2e_press Down
e2e_press Down
e2e_press Down # options, below back
sleep 0.3
shot settings
e2e_press x
sleep 0.5
shot options
for _ in 1 2 3 4 5 6 7 8 9; do e2e_press Down; done # fire's row
e2e_press x
e2e_press Escape # give up has it: refused
sleep 0.3
shot options_refused
e2e_press x
e2e_press space
sleep 0.3
shot options_bound
e2e_press Escape # out of the options, saved
sleep 0.3
e2e_press Escape # out of the settings
sleep 0.3

e2e_press Up # start, chosen with Space now
e2e_press space
sleep 4
e2e_key_down space
sleep 1
e2e_key_up space
shot flight
e2e_press Escape # give up
sleep 7
shot name_entry_empty
xdotool type --delay 150 "Ace-7" 2>/dev/null
sleep 0.3
shot name_entry_typed
e2e_press BackSpace
e2e_press Return
sleep 1
shot menu_after
e2e_press Down
e2e_press Right
e2e_press space # quit
e2e_wait_for_exit 30 || fail "the game did not quit"

check "the game ended with status 0" '[ "$E2E_STATUS" = 0 ]' 'echo "$E2E_STATUS"'
check "nothing on standard error" '[ -z "$(grep -v XGetInputFocus "$E2E_WORK/game.err")" ]' 'cat "$E2E_WORK/game.err"'
check "only the question on standard output" \
    '[ "$(cat "$E2E_WORK/game.out")" = "$(printf "%s\n" "Do you want the game to run in fullscreen mode?" " Press '"'"'Y'"'"', and then intro, if you do." " Press any other key, and then intro, if you do not.")" ]' \
    'cat "$E2E_WORK/game.out"'
check "fire is on Space in the options file" 'grep -qx "key-fire 32" "$E2E_WORK/options"' 'cat "$E2E_WORK/options"'
check "the settings file keeps its two bytes" '[ "$(od -An -tx1 "$E2E_WORK/settings" | tr -d " ")" = 0101 ]'
check "the typed name was saved" '[ "$(od -An -c "$E2E_WORK/pname" | tr -d " ")" = "004ace-" ]' 'od -An -c "$E2E_WORK/pname"'
check "the options screen is drawn (bright rows on the dark panel)" \
    'above "$(max_of options 400 20 90 78)" 0.7'
check "the refusal is said in the warm colour" \
    'above "$(count options_refused 450 14 90 430 "r>0.8 && g>0.4 && b<0.5")" 30'
checks_done "the keyboard, the typed name and the silent start passed"
