#!/bin/sh
# Installs what is missing, builds the game and starts it from its ready-to-run folder, with a
# local score service on loopback for its online table (stopped again when the game exits).
set -eu
cd "$(dirname "$0")/.."
ROOT=$(pwd)
SCORE_ADDRESS=127.0.0.1
SCORE_PORT=8765

./scripts/install-deps.sh
# Playing needs the game, its asset tools and the score service: the tests are not built.
cmake -S . -B build -DVELMOR_TESTS=OFF \
  -DVELMOR_SCORE_HOST="$SCORE_ADDRESS" \
  -DVELMOR_SCORE_PORT="$SCORE_PORT" \
  -DVELMOR_SCORE_PAGE="http://$SCORE_ADDRESS:$SCORE_PORT/"
cmake --build build -j"$(nproc)"

# The service must hold the key the game was built with: the build setting's value.
KEY=$(sed -n 's/^VELMOR_SUBMISSION_KEY:[A-Z]*=//p' build/CMakeCache.txt)
SERVICE_LOG="$ROOT/build/server/velmor-scored.log"
SERVICE_OUT="$ROOT/build/server/velmor-scored.out"
: > "$SERVICE_OUT"
VELMOR_SUBMISSION_KEY="$KEY" ./build/server/velmor-scored \
  --listen "$SCORE_ADDRESS:$SCORE_PORT" --db "$ROOT/build/server/velmor-scores.sqlite3" \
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

# Wait (briefly) until it listens; the game runs without it if it cannot start.
tries=0
until grep -q "listening" "$SERVICE_OUT" 2>/dev/null; do
  if ! kill -0 "$SERVICE_PID" 2>/dev/null || [ "$tries" -ge 50 ]; then
    echo "play.sh: the local score service did not start (see $SERVICE_LOG); playing without it" >&2
    break
  fi
  tries=$((tries + 1))
  sleep 0.1
done

cd build/game
status=0
./velmor-corvane || status=$?
exit "$status"
