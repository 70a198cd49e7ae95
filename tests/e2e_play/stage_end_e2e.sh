#!/bin/bash
# Leaving stage 2 on screen: the stage-end image, a black screen, then stage 3 with its banner.
# Usage: stage_end_e2e.sh PROBE GAME_DIR SHOTS_DIR
set -u
PROBE=$1
GAME_DIR=$(cd "$2" && pwd)
. "$(dirname "$0")/../support/e2e_session.sh"
. "$(dirname "$0")/session.sh"
e2e_need_tools Xvfb xdotool import convert compare
play_session_begin "$3"
e2e_link_game_files "$GAME_DIR" "$E2E_WORK"

e2e_launch "$E2E_WORK" "" "$PROBE" 16
e2e_wait_for_window "Velmor Corvane" 10
e2e_wait_for_frames 30
START=$(date +%s.%N)
# at SECONDS: waits until that long after the first frame
at() { sleep "$(awk -v s="$START" -v t="$1" -v now="$(date +%s.%N)" 'BEGIN { d = s + t - now; print (d > 0 ? d : 0) }')"; }

# From the first frame: exit mark at 4.8 s, stage-end image full at 6.8 s and gone at 8.9 s,
# black at 10.9 s, then stage 3 with its banner at full strength from about 13.7 s.
at 3.0
shot stage_2
at 7.0
shot stage_end_image
at 10.6
shot black
at 13.8
shot stage_3_banner
e2e_wait_for_exit
status=$E2E_STATUS

STAGE_END_AREA="640 128 0 176"
BANNER_AREA="400 120 120 175"
check "the stage-end image shows over the stage" 'above "$(mean stage_end_image $STAGE_END_AREA)" "$(awk -v m="$(mean stage_2 $STAGE_END_AREA)" "BEGIN { print m + 0.05 }")"' 'echo $(mean stage_end_image $STAGE_END_AREA) $(mean stage_2 $STAGE_END_AREA)'
check "the screen goes black before the next stage" 'below "$(mean black 640 480 0 0)" 0.03' 'mean black 640 480 0 0'
check "stage 3 begins with its banner" 'above "$(max_of stage_3_banner $BANNER_AREA)" 0.9 && above "$(difference stage_2 stage_3_banner)" 0.05' 'echo $(max_of stage_3_banner $BANNER_AREA) $(difference stage_2 stage_3_banner)'
check "the probe ended in stage 3" '[ "$status" -eq 0 ]' 'echo $status'

checks_done "all stage-end checks passed; screenshots in $E2E_SHOTS"
