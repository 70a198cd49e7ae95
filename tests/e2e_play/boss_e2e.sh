#!/bin/bash
# The three boss fights on screen: each boss arriving, attacking with its bullets, and sinking in
# its wreck blasts once destroyed. The screenshots stay in SHOTS_DIR; look at them.
# Usage: boss_e2e.sh PROBE GAME_DIR SHOTS_DIR
set -u
PROBE=$1
GAME_DIR=$(cd "$2" && pwd)
. "$(dirname "$0")/../support/e2e_session.sh"
. "$(dirname "$0")/session.sh"
e2e_need_tools Xvfb xdotool import convert compare
play_session_begin "$3"
e2e_link_game_files "$GAME_DIR" "$E2E_WORK"

# fight NAME STAGE AHEAD DRAWN WEAR_DOWN_AT SHOT_TIME...: one probe run, a screenshot NAME_n at
# each SHOT_TIME (seconds of game time into the drawn part, where the probe holds the picture
# still until it is taken); the probe's summary in NAME.summary.
fight() {
    local name=$1
    e2e_launch "$E2E_WORK" "" "$PROBE" "${@:2}"
    e2e_wait_for_window "Velmor Corvane" 10
    local taken=0 asked
    while ! e2e_game_ended; do
        asked=$(grep -c '^shot ' "$E2E_WORK/game.out" 2>/dev/null || true)
        while [ "$taken" -lt "${asked:-0}" ]; do
            taken=$((taken + 1))
            shot "${name}_$taken"
            rm -f "$E2E_WORK/shot.wait"
        done
        sleep 0.05
    done
    e2e_wait_for_exit 60 || fail "$name: the probe did not end"
    [ "$E2E_STATUS" -eq 0 ] || fail "$name: the probe ended with status $E2E_STATUS"
    [ "$taken" -eq $(($# - 5)) ] || fail "$name: $taken screenshots of $(($# - 5))"
    cp "$E2E_WORK/game.out" "$E2E_SHOTS/$name.summary"
}
summary() { sed -n "s/.*\\b$2=\\([0-9-]*\\).*/\\1/p" "$E2E_SHOTS/$1.summary"; }

fight battleship_arrives 1 5 5 - 1 4
fight battleship_fights 1 47 12 5 1.5 3.5 6.5 9
fight destroyer_arrives 3 4 5 - 1.5 4
fight destroyer_fights 3 30 12 5 1.5 3.5 6.5 9
fight station_arrives 5 3 5 - 1.5 4
fight station_fights 5 20 12 5 1.5 3.5 6.5 9

ORANGE='r>0.8 && g>0.3 && g<0.75 && b<0.35'
# The white-hot cores of the wreck blasts; the hulls' lamps are yellower and the stars smaller.
WHITE_HOT='r>0.95 && g>0.88 && b>0.7'
BELOW_HUD="640 400 0 80"
for boss in battleship destroyer station; do
    check "the $boss comes in: its arrival moves on screen" 'above "$(difference ${boss}_arrives_1 ${boss}_arrives_2)" 0.02' 'difference ${boss}_arrives_1 ${boss}_arrives_2'
    check "the $boss fires" '[ "$(summary ${boss}_fights bullets)" -gt 0 ]' 'summary ${boss}_fights bullets'
    check "the $boss is destroyed" '[ "$(summary ${boss}_fights phase)" -eq 6 ]' 'summary ${boss}_fights phase'
    check "the $boss sinks in several wreck blasts at once" '[ "$(summary ${boss}_fights burning)" -ge 2 ]' 'summary ${boss}_fights burning'
    check "the $boss's wreck burns on screen" '[ "$(count ${boss}_fights_3 $BELOW_HUD "$WHITE_HOT")" -gt $(( $(count ${boss}_fights_1 $BELOW_HUD "$WHITE_HOT") + 300 )) ]' 'echo $(count ${boss}_fights_3 $BELOW_HUD "$WHITE_HOT") against $(count ${boss}_fights_1 $BELOW_HUD "$WHITE_HOT") before'
done
check "the battleship's and the station's bullets show orange" '[ "$(count battleship_fights_2 640 480 0 0 "$ORANGE")" -gt 20 ] && [ "$(count station_fights_2 640 480 0 0 "$ORANGE")" -gt 20 ]' 'echo $(count battleship_fights_2 640 480 0 0 "$ORANGE") $(count station_fights_2 640 480 0 0 "$ORANGE")'

checks_done "all boss checks passed; screenshots in $E2E_SHOTS"
