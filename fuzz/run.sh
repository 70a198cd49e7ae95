#!/bin/sh
# Runs one harness on its corpus: fuzz/run.sh <build folder> <target> [seconds] [libFuzzer flags...]
# e.g. fuzz/run.sh build-fuzz savefiles 180
# The harnesses work in a scratch folder of their own, so every path handed to libFuzzer is made
# absolute here. Corpus and crash files stay under <build folder>/corpus and <build folder>/findings
# (the run's log too: findings/<target>/fuzz-0.log).
set -eu
build=$(cd "$1" && pwd)
target=$2
seconds=${3:-180}
shift 2
[ $# -gt 0 ] && shift
corpus=$build/corpus/$target
findings=$build/findings/$target
mkdir -p "$corpus" "$findings"
if [ -z "${VELMOR_FUZZ_FONT:-}" ] && [ -f "$build/../build/game/resources/font.png" ]; then
  VELMOR_FUZZ_FONT=$(cd "$build/../build/game/resources" && pwd)/font.png
  export VELMOR_FUZZ_FONT
fi
cd "$findings" # where -jobs puts its fuzz-<n>.log
exec "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=2048 -jobs=1 -workers=1 \
  -artifact_prefix="$findings/" -print_final_stats=1 "$@" "$corpus"
