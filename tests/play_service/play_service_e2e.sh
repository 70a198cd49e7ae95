#!/bin/sh
# The local score service exactly as ./scripts/play.sh runs it, on a free port, with a short game
# played against it: the service must check the uploaded replay with the build's velmor-replay
# and the public page must show the score with its "verified" mark.
# Usage: play_service_e2e.sh BUILD_DIR SOURCE_DIR GAME_PROGRAM
set -u
if [ "${1-}" = "--beside-the-service" ]; then
    # Run by local-score-service.sh, which has named the service in VELMOR_SCORE_SERVICE.
    game=$2
    [ -n "${VELMOR_SCORE_SERVICE-}" ] || { echo "FAIL: the service did not start" >&2; exit 1; }
    "$game" >"$STATE/game.log" 2>&1 || { cat "$STATE/game.log" >&2; echo "FAIL: the game" >&2; exit 1; }
    score=$(sed -n 's/^score \(-*[0-9][0-9]*\)$/\1/p' "$STATE/game.log")
    [ -n "$score" ] || { cat "$STATE/game.log" >&2; echo "FAIL: the game said no score" >&2; exit 1; }
    # A check of a few hundred frames takes a fraction of a second; the queue is looked at often.
    tries=0
    while [ "$tries" -lt 240 ]; do
        curl -s --max-time 10 "http://$VELMOR_SCORE_SERVICE/" >"$STATE/page.html" 2>/dev/null
        if grep "tester" "$STATE/page.html" | grep -q 'class="verified"'; then
            grep -q ">$score<" "$STATE/page.html" || { echo "FAIL: the page does not show the score $score" >&2; exit 1; }
            echo "PASS: the game's score $score is verified on the local service's page"
            exit 0
        fi
        tries=$((tries + 1))
        sleep 0.5
    done
    echo "FAIL: the score was never verified; the service's log:" >&2
    cat "$STATE/velmor-scored.log" >&2
    exit 1
fi

BUILD=$1
SOURCE=$2
GAME=$3
command -v curl >/dev/null || { echo "SKIP: no curl"; exit 77; }
STATE=$(mktemp -d)
export STATE
trap 'rm -rf "$STATE"' EXIT
VELMOR_LOCAL_SCORE_PORT=0 "$SOURCE/scripts/local-score-service.sh" "$BUILD" "$STATE" \
    sh "$0" --beside-the-service "$GAME"
status=$?
if grep -q "cannot run the replay tool" "$STATE/velmor-scored.log" 2>/dev/null; then
    echo "FAIL: the service could not run the replay tool" >&2
    exit 1
fi
exit "$status"
