#!/bin/bash
# A short game played in the real game, then watched with velmor-replay --window at its recorded
# pace: after the last recorded frame the window says that the replay has ended, with the
# game's result, and closes by itself with status 0. The screenshots stay in SHOTS_DIR; look
# at them.
# Usage: replay_end_e2e.sh GAME_DIR SHOTS_DIR
set -u
GAME_DIR=$(cd "$1" && pwd)
. "$(dirname "$0")/../support/e2e_session.sh"
. "$(dirname "$0")/session.sh"
e2e_need_tools Xvfb xdotool import convert
[ -x "$GAME_DIR/velmor-corvane" ] && [ -x "$GAME_DIR/velmor-replay" ] || { echo "FAIL: no game in $GAME_DIR" >&2; exit 1; }
play_session_begin "$2"
e2e_link_game_files "$GAME_DIR" "$E2E_WORK"

e2e_start_game "$E2E_WORK" "$GAME_DIR/velmor-corvane"
e2e_wait_for_window "Velmor Corvane" 10
e2e_wait_for_frames 30 || fail "the game shows no frames"
e2e_keys_follow_pointer
sleep 2.6
e2e_press x
sleep 4
e2e_give_up_as_a
sleep 1
e2e_quit_from_menu 20 || fail "the game did not end from its menu"
REPLAY="$E2E_WORK/replays/last.vcreplay"
[ -s "$REPLAY" ] || fail "no replay was written"
PLAYED=$("$GAME_DIR/velmor-replay" "$REPLAY" | sed -n 's/^playtime \([0-9]*\).*/\1/p')
echo "the recorded game: ${PLAYED:-?} ms of play"

started=$(date +%s)
e2e_launch "$E2E_WORK" "" env LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy "$GAME_DIR/velmor-replay" --window "$REPLAY"
e2e_wait_for_window "Velmor Corvane" 10
# Screenshots until the end is said: a black screen with a few lines of white text in the middle.
said=""
for i in $(seq 1 120); do
    e2e_game_ended && break
    shot "end-$i" 2>/dev/null || break
    white=$(count "end-$i" 640 120 0 180 'r>0.8 && g>0.8 && b>0.8')
    rest=$(mean "end-$i" 640 160 0 320)
    if [ "${white:-0}" -gt 200 ] && below "$rest" 0.01; then
        said=end-$i
        break
    fi
    sleep 0.5
done
[ -n "$said" ] || fail "the end of the replay was never said on screen"
cp "$E2E_SHOTS/$said.png" "$E2E_SHOTS/replay-end.png"
rm -f "$E2E_SHOTS"/end-*.png
echo "ok: the end of the replay is said on screen ($E2E_SHOTS/replay-end.png)"
e2e_wait_for_exit 30 || fail "the replay window did not close by itself after its end"
took=$(($(date +%s) - started))
check "the window closed with status 0" '[ "$E2E_STATUS" -eq 0 ]' 'echo $E2E_STATUS'
checks_done "PASS: the replay window says its end and closes by itself (${took} s for a game of ${PLAYED:-?} ms)"
