#!/bin/bash
# The built game under a virtual X server, ended by a signal as a console or session ends it:
# Ctrl+C (SIGINT), SIGTERM, and SIGHUP when the terminal goes. Each must end it as closing the
# window does: promptly, with status 0, the save files whole.
#
# usage: signals_e2e.sh <signal name> <game executable> <ready-to-run game folder> <screenshot folder>
set -euo pipefail

signal=$1
game_exe=$(realpath "$2")
game_dir=$(realpath "$3")
shots_dir=$4

. "$(dirname "$0")/../support/e2e_session.sh"
e2e_need_tools Xvfb xdotool
step_timeout=$E2E_STEP_TIMEOUT

e2e_begin "$shots_dir"
work=$E2E_WORK
e2e_link_game_files "$game_dir" "$work/game"
e2e_start_x "$step_timeout"
# Real audio start-up (on SDL's silent driver): that is where the signals used to be taken over.
e2e_start_game "$work/game" "$game_exe"
e2e_wait_for_window "Velmor Corvane" "$step_timeout"
e2e_wait_for_frames "$step_timeout" || fail "the game drew no frame"

kill -s "$signal" "$E2E_GAME_PID"
# Far more than a frame takes even on a loaded machine; before the fix it never ended.
e2e_wait_for_exit 30 || fail "the game was still running 30 s after SIG$signal"
[ "$E2E_STATUS" = 0 ] || fail "exit status $E2E_STATUS after SIG$signal"
for file in settings pname stats scores; do
    [ -f "$work/game/$file" ] || fail "save file $file missing after SIG$signal"
done
echo "PASS: SIG$signal ended the game with status 0"
