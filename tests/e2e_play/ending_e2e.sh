#!/bin/bash
# A won game's ending on screen: the station's sinking and last blast, the stage-end image, the
# victory screen, the credits rolling and at rest, then the name entry. X is pressed on the victory
# screen, which goes on to the credits at once. The screenshots stay in SHOTS_DIR; look at them.
# Usage: ending_e2e.sh PROBE GAME_DIR SHOTS_DIR
set -u
PROBE=$1
GAME_DIR=$(cd "$2" && pwd)
. "$(dirname "$0")/../support/e2e_session.sh"
. "$(dirname "$0")/session.sh"
e2e_need_tools Xvfb xdotool import convert compare
play_session_begin "$3"
e2e_link_game_files "$GAME_DIR" "$E2E_WORK"

NAMES=(sinking last_blast stage_end victory credits_rolling credits_at_rest name_entry)
e2e_launch "$E2E_WORK" "" "$PROBE"
e2e_wait_for_window "Velmor Corvane" 10
taken=0
while ! e2e_game_ended; do
    asked=$(grep -c '^shot ' "$E2E_WORK/game.out" 2>/dev/null || true)
    while [ "$taken" -lt "${asked:-0}" ]; do
        shot "${NAMES[$taken]}"
        if [ "${NAMES[$taken]}" = victory ]; then
            # Down while the picture is held, up once frames run again: the game sees the press.
            e2e_key_down x
            rm -f "$E2E_WORK/shot.wait"
            sleep "$(e2e_hold_time)"
            e2e_key_up x
        fi
        taken=$((taken + 1))
        rm -f "$E2E_WORK/shot.wait"
    done
    sleep 0.05
done
e2e_wait_for_exit 60 || fail "the probe did not end"
[ "$E2E_STATUS" -eq 0 ] || fail "the probe ended with status $E2E_STATUS: $(tail -1 "$E2E_WORK/game.out")"
[ "$taken" -eq ${#NAMES[@]} ] || fail "$taken screenshots of ${#NAMES[@]}"

GOLD='r>0.7 && g>0.4 && b<0.5 && r>b+0.3'
TITLE="600 70 20 27"
check "the victory screen's title glows gold" '[ "$(count victory $TITLE "$GOLD")" -gt 2000 ]' 'count victory $TITLE "$GOLD"'
check "the victory screen is lit, not a dark game-over" 'above "$(mean victory 640 480 0 0)" 0.12' 'mean victory 640 480 0 0'
check "the credits roll: their lines move up" 'above "$(difference credits_rolling credits_at_rest)" 0.05' 'difference credits_rolling credits_at_rest'
check "the credits end on their last line in the middle" 'above "$(max_of credits_at_rest 640 60 0 210)" 0.9 && below "$(mean credits_at_rest 640 120 0 360)" 0.02' 'echo $(max_of credits_at_rest 640 60 0 210) $(mean credits_at_rest 640 120 0 360)'
check "the name entry follows the credits" 'above "$(difference credits_at_rest name_entry)" 0.1 && above "$(mean name_entry 640 480 0 0)" 0.08' 'echo $(difference credits_at_rest name_entry) $(mean name_entry 640 480 0 0)'

# Left alone the victory screen stays 11.2 s; the press after its first 2.5 s ends it.
victory_ms=$(sed -n 's/.*victory_ms=\([0-9]*\).*/\1/p' "$E2E_WORK/game.out")
check "X on the victory screen goes on to the credits" '[ "${victory_ms:-0}" -ge 2500 ] && [ "${victory_ms:-0}" -lt 3500 ]' 'echo $victory_ms ms'

checks_done "all ending checks passed; screenshots in $E2E_SHOTS"
