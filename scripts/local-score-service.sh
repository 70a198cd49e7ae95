#!/bin/sh
# Runs a command beside a local score service on loopback, as ./scripts/play.sh plays the game:
# the service is the build's velmor-scored with the build's submission key, it checks uploaded
# replays with the build's own velmor-replay, and the command finds it through
# VELMOR_SCORE_SERVICE=127.0.0.1:PORT. The service stops when the command ends; the command's
# exit status is the script's.
#
# usage: local-score-service.sh BUILD_DIR STATE_DIR COMMAND [ARGUMENT...]
#   STATE_DIR gets the database (velmor-scores.sqlite3), the log (velmor-scored.log) and the
#   service's standard output. VELMOR_LOCAL_SCORE_PORT picks the port (default 8765; 0 takes a
#   free one).
set -eu
BUILD=$(cd "$1" && pwd)
mkdir -p "$2"
STATE=$(cd "$2" && pwd)
shift 2
ADDRESS=127.0.0.1
PORT=${VELMOR_LOCAL_SCORE_PORT:-8765}

# The service must hold the key the game was built with: the build setting's value.
KEY=$(sed -n 's/^VELMOR_SUBMISSION_KEY:[A-Z]*=//p' "$BUILD/CMakeCache.txt")
SERVICE_LOG="$STATE/velmor-scored.log"
SERVICE_OUT="$STATE/velmor-scored.out"
: > "$SERVICE_OUT"
# Replays are checked by the tool built beside the game, not by an installed one: only the build
# that recorded a game plays it again to the same score.
VELMOR_SUBMISSION_KEY="$KEY" "$BUILD/server/velmor-scored" \
  --listen "$ADDRESS:$PORT" --db "$STATE/velmor-scores.sqlite3" \
  --replay-tool "$BUILD/game/velmor-replay" \
  >"$SERVICE_OUT" 2>>"$SERVICE_LOG" &
SERVICE_PID=$!
unset KEY

stop_service() {
  if kill -0 "$SERVICE_PID" 2>/dev/null; then
    kill -TERM "$SERVICE_PID" 2>/dev/null || true
    wait "$SERVICE_PID" 2>/dev/null || true
  fi
}
trap stop_service EXIT
trap 'exit 130' INT TERM

# Wait (briefly) until it listens; the command runs without it if it cannot start.
tries=0
listening=
until listening=$(sed -n "s/^velmor-scored listening on $ADDRESS:\([0-9][0-9]*\)\$/\1/p" "$SERVICE_OUT") &&
  [ -n "$listening" ]; do
  if ! kill -0 "$SERVICE_PID" 2>/dev/null || [ "$tries" -ge 100 ]; then
    echo "local-score-service.sh: the local score service did not start (see $SERVICE_LOG); going on without it" >&2
    break
  fi
  tries=$((tries + 1))
  sleep 0.1
done
if [ -n "$listening" ]; then
  export VELMOR_SCORE_SERVICE="$ADDRESS:$listening"
fi

status=0
"$@" || status=$?
exit "$status"
