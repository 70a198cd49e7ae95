#!/bin/bash
# The flames up close: two repair pickups drifting in, the full repair flown into and what is left
# of it afterwards, then hit bursts and a ship blast just ahead of the ship. The probe holds the
# picture still at fixed times for each screenshot; they stay in SHOTS_DIR; look at them.
# Usage: effects_e2e.sh PROBE GAME_DIR SHOTS_DIR
set -u
PROBE=$1
GAME_DIR=$(cd "$2" && pwd)
. "$(dirname "$0")/../support/e2e_session.sh"
. "$(dirname "$0")/session.sh"
e2e_need_tools Xvfb xdotool import convert compare
play_session_begin "$3"
e2e_link_game_files "$GAME_DIR" "$E2E_WORK"

e2e_launch "$E2E_WORK" "" "$PROBE"
e2e_wait_for_window "Velmor Corvane" 10
# Each "shot NAME" line of the probe: the picture is held still for a second; take it.
taken=0
while ! e2e_game_ended; do
    asked=$(grep -c '^shot ' "$E2E_WORK/game.out" 2>/dev/null || true)
    while [ "$taken" -lt "${asked:-0}" ]; do
        taken=$((taken + 1))
        shot "$(grep '^shot ' "$E2E_WORK/game.out" | sed -n "${taken}s/^shot //p")"
    done
    sleep 0.05
done
e2e_wait_for_exit 60 || fail "the probe did not end"
status=$E2E_STATUS
cp "$E2E_WORK/game.out" "$E2E_SHOTS/effects.summary"

for name in pickups_far pickups_near collected_0 collected_1 collected_2 collected_3 bursts_0 bursts_1 bursts_2 bursts_3; do
    [ -f "$E2E_SHOTS/$name.png" ] || fail "no screenshot $name"
done

# The field below the HUD, where the ship and the flames are.
FIELD="640 400 0 80"
# Just ahead of the ship, where the bursts go off.
AHEAD="240 160 200 220"
# The pickups' signs: cyan, a colour nothing else in the field has, with white-hot centres.
CYAN='g>0.55 && b>0.55 && r<0.45'
WHITE_HOT='r>0.95 && g>0.88 && b>0.7'
check "the probe flew into the full repair" '[ "$status" -eq 0 ]' 'cat "$E2E_SHOTS/effects.summary"'
check "the pickups glow cyan on their way in" '[ "$(count pickups_near $FIELD "$CYAN")" -gt 30 ]' 'count pickups_near $FIELD "$CYAN"'
check "the pickups have white-hot cores" '[ "$(count pickups_near $FIELD "$WHITE_HOT")" -gt 3 ]' 'count pickups_near $FIELD "$WHITE_HOT"'
# What the collected full repair leaves over the ship fades: no cyan blob stays.
check "the collected repair's glow fades over the ship" '[ "$(count collected_3 $FIELD "$CYAN")" -lt $(( $(count pickups_near $FIELD "$CYAN") / 2 + 10 )) ]' 'echo $(count collected_3 $FIELD "$CYAN") against $(count pickups_near $FIELD "$CYAN") on the way in'
check "the bursts light up the space ahead of the ship" 'above "$(mean bursts_1 $AHEAD)" "$(awk -v m="$(mean collected_3 $AHEAD)" "BEGIN { print m + 0.04 }")"' 'echo $(mean bursts_1 $AHEAD) $(mean collected_3 $AHEAD)'
check "the bursts burn white-hot" '[ "$(count bursts_0 $FIELD "$WHITE_HOT")" -gt 30 ]' 'count bursts_0 $FIELD "$WHITE_HOT"'
check "the bursts die down" 'below "$(mean bursts_3 $AHEAD)" "$(mean bursts_1 $AHEAD)"' 'echo $(mean bursts_3 $AHEAD) $(mean bursts_1 $AHEAD)'

checks_done "all effects checks passed; screenshots in $E2E_SHOTS"
