#!/bin/bash
# The real game with a virtual gamepad plugged in while its menu runs (GamepadProbe.cpp): menu,
# settings, options, a stage, the pause, giving up and the name entry with the gamepad alone.
# Usage: gamepad_e2e.sh PROBE GAME_DIR SHOTS_DIR
set -u
PROBE=$1
GAME_DIR=$(cd "$2" && pwd)
. "$(dirname "$0")/../support/e2e_session.sh"
e2e_need_tools Xvfb xdotool import
e2e_begin "$3"
e2e_start_x 10
e2e_link_game_files "$GAME_DIR" "$E2E_WORK"

# The name's submission finds nobody listening and goes on at once.
e2e_launch "$E2E_WORK" "" env LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy VELMOR_SCORE_SERVICE=127.0.0.1:1 \
    "$PROBE" "$E2E_SHOTS"
e2e_wait_for_window "Velmor Corvane" 30
# The probe holds each screen until its picture is taken.
for _ in $(seq 1 $((E2E_STEP_TIMEOUT * 10))); do
    for ready in "$E2E_SHOTS"/*.ready; do
        [ -e "$ready" ] || continue
        name=$(basename "$ready" .ready)
        import -window "$E2E_WINDOW" "$E2E_SHOTS/$name.png" 2>/dev/null || fail "screenshot $name"
        rm -f "$ready"
        touch "$E2E_SHOTS/$name.taken"
    done
    e2e_game_ended && break
    sleep 0.1
done
e2e_wait_for_exit "$E2E_STEP_TIMEOUT" || fail "the probe did not end within $E2E_STEP_TIMEOUT s"
[ "$E2E_STATUS" = 0 ] || fail "the probe failed (status $E2E_STATUS)"
for shot in options flight name_entry; do
    [ -s "$E2E_SHOTS/$shot.png" ] || fail "no screenshot $shot"
done
cat "$E2E_WORK/game.out"
