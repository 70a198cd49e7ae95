#!/bin/bash
# After stage advances every earlier sky box is still shown; the newest one must be what is seen.
# Usage: skybox_e2e.sh PROBE GAME_DIR SHOTS_DIR
set -u
PROBE=$1
GAME_DIR=$(cd "$2" && pwd)
SHOTS_DIR=$3
for tool in Xvfb xdotool import compare; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
mkdir -p "$SHOTS_DIR"
. "$(dirname "$0")/session.sh"
start_x
ln -s "$GAME_DIR/resources" "$WORK_DIR/resources"

probe() {
    local name=$1
    shift
    (cd "$WORK_DIR" && exec "$PROBE" "$@") &
    local pid=$!
    WINDOW=""
    for _ in $(seq 100); do
        WINDOW=$(xdotool search --name "Velmor sky probe" 2>/dev/null | head -n1)
        [ -n "$WINDOW" ] && break
        sleep 0.1
    done
    [ -n "$WINDOW" ] || fail "no probe window for $name"
    sleep 1
    shot "$name"
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}
probe sky_1 1
probe sky_2 2
probe sky_1_2 1 2
probe sky_5 5
probe sky_1_to_5 1 2 3 4 5

check "stage 1 and stage 2 skies differ" 'above "$(difference sky_1 sky_2)" 0.02'
check "with boxes 1 and 2 shown, box 2 is seen" 'below "$(difference sky_1_2 sky_2)" 0.005'
check "with all five shown, box 5 is seen" 'below "$(difference sky_1_to_5 sky_5)" 0.005'

if [ -n "$FAILURES" ]; then
    printf "failed checks:$FAILURES\nscreenshots in %s\n" "$SHOTS_DIR" >&2
    exit 1
fi
echo "all sky box checks passed"
