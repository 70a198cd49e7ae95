#!/bin/bash
# A game played in the real game up to its first boss, then watched again with velmor-replay: the
# screenshot of the replay during the boss fight must match the game's of the same frame. Both
# programs hold on that frame, chosen by number (VELMOR_FRAME_HOLD_AT), while it is taken, so the
# frame rates do not matter; the replay is drawn as fast as it goes. The screenshots stay in
# SHOTS_DIR; look at them.
# Usage: replay_e2e.sh GAME_DIR SHOTS_DIR
set -u
GAME_DIR=$(cd "$1" && pwd)
. "$(dirname "$0")/../support/e2e_session.sh"
. "$(dirname "$0")/session.sh"
e2e_need_tools Xvfb xdotool import convert compare
[ -x "$GAME_DIR/velmor-corvane" ] && [ -x "$GAME_DIR/velmor-replay" ] || { echo "FAIL: no game in $GAME_DIR" >&2; exit 1; }
play_session_begin "$2"
e2e_link_game_files "$GAME_DIR" "$E2E_WORK"
# Some ten seconds into the fight: the battleship is in view and its fighters are out.
SHOT_AT=boss+700

HOLD="$E2E_WORK/hold"

# shot_at_hold NAME SECONDS: waits for the program to hold on the frame, takes the screenshot NAME
# and lets the program go on; false if it never holds in time (or ended first).
shot_at_hold() {
    local _
    for _ in $(seq 1 $(($2 * 10))); do
        if [ -e "$HOLD" ]; then
            sleep 0.3    # the held frame is the one on screen
            shot "$1"
            rm -f "$HOLD"
            return 0
        fi
        e2e_game_ended && return 1
        sleep 0.1
    done
    return 1
}

# The game: fire held from the start; the first boss comes 86 s into the stage.
e2e_start_game "$E2E_WORK" "$GAME_DIR/velmor-corvane" VELMOR_FRAME_HOLD_FILE="$HOLD" VELMOR_FRAME_HOLD_AT="$SHOT_AT"
e2e_wait_for_window "Velmor Corvane" 10
e2e_wait_for_frames 30 || fail "the game shows no frames"
e2e_keys_follow_pointer
sleep 2.6
e2e_press x
e2e_key_down x
shot_at_hold game 180 || fail "the game never came to the frame in its boss fight"
e2e_key_up x
e2e_give_up_as_a
sleep 1
e2e_quit_from_menu 20 || fail "the game did not end from its menu"
REPLAY="$E2E_WORK/replays/last.vcreplay"
[ -s "$REPLAY" ] || fail "no replay was written"
cp "$REPLAY" "$E2E_SHOTS/"

# The service's view of it: the game's own logic plays it to the recorded end.
"$GAME_DIR/velmor-replay" --verify "$REPLAY" >"$E2E_SHOTS/verify.txt" 2>&1
VERIFY_STATUS=$?

# The replay on screen, with the same shot.
e2e_launch "$E2E_WORK" "" env LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy VELMOR_FRAME_HOLD_FILE="$HOLD" \
    VELMOR_FRAME_HOLD_AT="$SHOT_AT" "$GAME_DIR/velmor-replay" --window --fast "$REPLAY"
e2e_wait_for_window "Velmor Corvane" 10   # its caption is the game's own
shot_at_hold replay 180 || fail "the replay never came to the frame in its boss fight"
e2e_keys_to_window
e2e_press Escape
e2e_wait_for_exit 20 || fail "Escape did not end the replay"

check "the replay verifies" '[ "$VERIFY_STATUS" -eq 0 ] && grep -qx "verdict verified" "$E2E_SHOTS/verify.txt"' 'cat "$E2E_SHOTS/verify.txt"'
check "the window replay ended with status 0" '[ "$E2E_STATUS" -eq 0 ]' 'echo $E2E_STATUS'
# The battleship's hull and its lamps are on screen in the game's shot, not a black sky.
check "the game's shot shows the boss fight" 'above "$(mean game 640 400 0 0)" 0.03' 'mean game 640 400 0 0'
# The ships, the boss, the shots' paths, the sky and the HUD are the game's pixel for pixel; only
# the random spread of the flames' particles differs (the engine's emitters draw their own random
# numbers). How much of the screen that is depends on what burns at the held frame, which depends
# on how the game went: about 4.5% in most games, 8.1% in one with four fighters'
# trails and the shield ring on screen. Under 16%, then: this is for a replay that shows
# something else than the game did; that it holds the same moment is for the HUD's check, pixel
# for pixel.
differing() { compare -metric AE $1 "$E2E_SHOTS/game.png" "$E2E_SHOTS/replay.png" null: 2>&1; }
HUD_PIXELS=$(compare -metric AE -extract 640x90+0+0 "$E2E_SHOTS/game.png" "$E2E_SHOTS/replay.png" null: 2>&1)
PIXELS=$(differing "")
echo "pixels that differ: $PIXELS of 307200, in the HUD: $HUD_PIXELS"
check "the replay's HUD (score, hull, charge, boss bar) is the game's, pixel for pixel" '[ "$HUD_PIXELS" = 0 ]' 'echo $HUD_PIXELS'
check "the replay's frame differs from the game's only in the flames" '[ "$PIXELS" -lt 49152 ]' 'echo $PIXELS of 307200'
checks_done "the replay shows the game as it was played; screenshots in $E2E_SHOTS"
