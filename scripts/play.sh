#!/bin/sh
# Installs what is missing, builds the game and starts it from its ready-to-run folder, with a
# local score service on loopback for its online table (stopped again when the game exits).
set -eu
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
# Playing needs the game, its asset tools and the score service: the tests are not built.
cmake -S . -B build -DVELMOR_TESTS=OFF
cmake --build build -j"$(nproc)"

# The game finds the local service through VELMOR_SCORE_SERVICE, set by the script; its
# database and log are in build/server/.
exec ./scripts/local-score-service.sh build build/server env -C build/game ./velmor-corvane
