#!/bin/bash
# A stage's sky is what is seen, also with the boxes of earlier stages shown under it.
# Usage: skybox_e2e.sh PROBE GAME_DIR SHOTS_DIR
set -u
PROBE=$1
GAME_DIR=$(cd "$2" && pwd)
. "$(dirname "$0")/../support/e2e_session.sh"
. "$(dirname "$0")/session.sh"
e2e_need_tools Xvfb xdotool import compare
play_session_begin "$3"
e2e_link_game_files "$GAME_DIR" "$E2E_WORK" resources

# probe NAME STAGE...: the probe showing the sky boxes of those stages, photographed as NAME.
probe() {
    local name=$1
    shift
    e2e_launch "$E2E_WORK" "" "$PROBE" "$@"
    e2e_wait_for_window "Velmor sky probe" 10
    sleep 1
    shot "$name"
    e2e_stop_game
}
probe sky_1 1
probe sky_2 2
probe sky_1_2 1 2
probe sky_5 5
probe sky_1_to_5 1 2 3 4 5

check "stage 1 and stage 2 skies differ" 'above "$(difference sky_1 sky_2)" 0.02'
check "with boxes 1 and 2 shown, box 2 is seen" 'below "$(difference sky_1_2 sky_2)" 0.005'
check "with all five shown, box 5 is seen" 'below "$(difference sky_1_to_5 sky_5)" 0.005'

checks_done "all sky box checks passed"
