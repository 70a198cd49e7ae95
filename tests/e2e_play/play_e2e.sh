#!/bin/bash
# A game played as a player plays it: menu, a few seconds of flying and firing, pause, Escape,
# with the screenshots checked for what must be where. The screenshots stay in SHOTS_DIR.
# Usage: play_e2e.sh GAME_DIR SHOTS_DIR
set -u
GAME_DIR=$(cd "$1" && pwd)
. "$(dirname "$0")/../support/e2e_session.sh"
. "$(dirname "$0")/session.sh"
e2e_need_tools Xvfb xdotool import convert compare
[ -x "$GAME_DIR/velmor-corvane" ] || { echo "FAIL: no game in $GAME_DIR" >&2; exit 1; }
play_session_begin "$2"

e2e_link_game_files "$GAME_DIR" "$E2E_WORK"
e2e_start_game "$E2E_WORK" "$GAME_DIR/velmor-corvane"
e2e_wait_for_window "Velmor Corvane" 10
e2e_wait_for_frames 30
e2e_keys_follow_pointer

sleep 2.6        # the menu fades in
e2e_press x      # start a game
sleep 4.8        # the menu fades out, the stage fades in
shot play_start

e2e_key_down x   # fire straight ahead for a second
sleep 1
shot fire_centre
e2e_key_down Left
sleep 1.2
shot fly_left
e2e_key_up Left
e2e_key_down Right
sleep 2.4
shot fly_right
sleep 1.5
shot firing_right
e2e_key_up Right
e2e_key_up x
sleep 2
shot later
# The orbiting flame over one second, about two turns, with the ship at rest at the right edge and
# no shots about: the emitter gives one particle a frame, so how dense the ring looks depends on
# the frame rate; where it is seen does not.
for n in 1 2 3 4 5 6 7; do
    sleep 0.13
    shot orbit_$n
done

e2e_press c
sleep 0.3
shot paused_1
sleep 0.7
shot paused_2
sleep 0.7
shot paused_3
e2e_press c
sleep 0.5
shot resumed

e2e_press Escape
sleep 0.3
shot dying
sleep 2.5
shot game_over

e2e_game_running || fail "the game ended by itself"

# Regions of the 640 by 480 window where the ship sits: bottom centre at the start, bottom left
# and bottom right at the two edges of the field (positive x is on the left of the screen).
CENTRE="160 110 240 320"
LEFT="160 110 40 320"
RIGHT="160 110 440 320"
ship_here() { above "$(mean "$1" $2 $3 $4 $5)" 0.06; }
ship_not_here() { below "$(mean "$1" $2 $3 $4 $5)" 0.045; }

check "the hull bar frame of the HUD is drawn" 'above "$(mean play_start 160 1 76 4)" 0.9' 'mean play_start 160 1 76 4'
check "the score line of the HUD is drawn" 'above "$(max_of play_start 100 14 80 44)" 0.8'
check "the ship starts at the bottom centre" 'ship_here play_start $CENTRE && ship_not_here play_start $LEFT && ship_not_here play_start $RIGHT' 'echo $(mean play_start $CENTRE) $(mean play_start $LEFT) $(mean play_start $RIGHT)'
# Flame pixels left and right of the ship in the orbit shots, added up. Counted by hue, not by
# brightness: a lone particle is dimmer than the overlapping ones of a fast frame rate.
ORBIT_LEFT="80 110 440 320"   # the two halves of RIGHT, around the ship at rest there
ORBIT_RIGHT="80 110 520 320"
orbit_pixels() {
    local total=0 n
    for n in 1 2 3 4 5 6 7; do total=$(( total + $(count orbit_$n $1 $2 $3 $4 "$FLAME") )); done
    echo $total
}
check "the orbiting flame circles the ship" '[ "$(orbit_pixels $ORBIT_LEFT)" -gt 150 ] && [ "$(orbit_pixels $ORBIT_RIGHT)" -gt 150 ] && [ "$(count later $CENTRE "$FLAME")" -lt 20 ]' 'echo left $(orbit_pixels $ORBIT_LEFT) right $(orbit_pixels $ORBIT_RIGHT) without the ship $(count later $CENTRE "$FLAME")'
# Once the ship has flown off, fighters crossing the centre can light it up: the ship has left the
# centre when none of its blue wing panels are there.
SHIP_BLUE='b>0.6 && r<0.3 && g>0.2 && g<0.75'
ship_left_centre() { [ "$(count "$1" $CENTRE "$SHIP_BLUE")" -lt 5 ]; }
check "Left flies to the left edge" 'ship_here fly_left $LEFT && ship_left_centre fly_left' 'echo $(mean fly_left $LEFT) $(count fly_left $CENTRE "$SHIP_BLUE")'
check "Right flies to the right edge" 'ship_here fly_right $RIGHT && ship_left_centre fly_right' 'echo $(mean fly_right $RIGHT) $(count fly_right $CENTRE "$SHIP_BLUE")'
SHOT_LANE="80 170 280 140" # above the ship at the bottom centre
check "shots fly ahead of the ship" '[ "$(count fire_centre $SHOT_LANE "$PURPLE")" -gt $(( 3 * $(count later $SHOT_LANE "$PURPLE") + 40 )) ]' 'echo $(count fire_centre $SHOT_LANE "$PURPLE") $(count later $SHOT_LANE "$PURPLE")'
fighters() { echo $(( $(count fire_centre 640 230 0 90 "$RED") + $(count firing_right 640 230 0 90 "$RED") + $(count later 640 230 0 90 "$RED") )); }
check "enemy fighters come in" '[ "$(fighters)" -gt 40 ]' fighters
for n in 1 2 3; do
    check "paused $n: black outside the paused picture" 'below "$(mean paused_'$n' 640 140 0 0)" 0.01 && below "$(mean paused_'$n' 640 130 0 350)" 0.01'
done
PAUSED_AREA="480 200 80 150"
check "the paused picture blinks" 'above "$(awk -v a="$(mean paused_1 $PAUSED_AREA)" -v b="$(mean paused_2 $PAUSED_AREA)" -v c="$(mean paused_3 $PAUSED_AREA)" "BEGIN { hi = a; lo = a; if (b > hi) hi = b; if (c > hi) hi = c; if (b < lo) lo = b; if (c < lo) lo = c; print hi - lo }")" 0.01'
check "play resumes after the pause" 'above "$(mean resumed 640 480 0 0)" 0.05 && above "$(mean resumed 160 1 76 4)" 0.9'
check "Escape ends the game: the game-over screen replaces the stage" 'above "$(difference dying game_over)" 0.15 && below "$(mean game_over 160 1 76 4)" 0.9' 'echo $(difference dying game_over) $(mean game_over 160 1 76 4)'

checks_done "all on-screen checks passed; screenshots in $E2E_SHOTS"
