#!/bin/sh
# Installs what is missing, builds the game and starts it from its ready-to-run folder.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build
cmake --build build -j"$(nproc)"
cd build/game
exec ./velmor-corvane
