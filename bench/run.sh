#!/bin/bash
# The benchmark suite in one command: builds what it needs (Release, in build-bench/), runs every
# measure next to its bare anchor on this machine and prints one table.
# Frames are drawn by Mesa llvmpipe under a private Xvfb, with all rasteriser threads and with
# LP_NUM_THREADS=1. Needs the X tools of scripts/install-deps.sh; installs Google Benchmark when
# missing. Set BENCH_SECONDS for the length of each service run (default 5) and BENCH_ROUNDS for
# the number of rounds of frame measures (default 3; the table shows their medians), and
# BENCH_PACING_SECONDS for the length of each frame-cap run (default 8).
# The score service runs once on each store: SQLite, and PostgreSQL in a scratch cluster of its own
# (initdb and pg_ctl of the postgresql package, durable commits as in production).
# ./bench/run.sh service measures only the score service.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build-bench
SECONDS_EACH=${BENCH_SECONDS:-5}
ROUNDS=${BENCH_ROUNDS:-3}
PACING_SECONDS=${BENCH_PACING_SECONDS:-8}
FRAMES=300
WARM=100
KEY=Vc7m2Rq9Lx4T

# What this script needs beyond the build's own packages.
NEEDS=(libbenchmark-dev xvfb python3 postgresql)
missing=()
for p in "${NEEDS[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
    SUDO=$([ "$(id -u)" -eq 0 ] || echo sudo)
    $SUDO apt-get install -y "${missing[@]}"
fi

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target benchmarks >/dev/null
B=$BUILD/bench
GAME=$BUILD/game

ONLY=${1:-all}
WORK=$(mktemp -d)
# PostgreSQL refuses to run as root: its cluster then belongs to nobody.
AS_PG=()
[ "$(id -u)" -ne 0 ] || AS_PG=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
PG_BIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
cleanup() {
    for pid in ${SERVER_PID:-} ${XVFB_PID:-} ${FULL_XVFB_PID:-}; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    if [ -n "${PG_STARTED:-}" ]; then "${AS_PG[@]}" "$PG_BIN/pg_ctl" -D "$WORK/pg/data" -m fast -w stop >/dev/null 2>&1 || true; fi
    rm -rf "$WORK"
}
trap cleanup EXIT
RESULTS=$WORK/results
: >"$RESULTS"
record() { echo "$1 $2" >>"$RESULTS"; }        # record KEY VALUE
field() { sed -n "s/.*\\b$1=\\([0-9.]*\\).*/\\1/p"; } # the value of NAME=... in a summary line

if [ "$ONLY" = all ]; then
# The game runs in a folder of its own: save files there, its data linked in.
mkdir "$WORK/game"
ln -s "$GAME/resources" "$WORK/game/resources"
ln -s "$GAME/levels" "$WORK/game/levels"
# -noreset: otherwise each program's exit resets the server, and the next one can find no display.
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 50); do [ -s "$WORK/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$WORK/display") LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy
cd "$WORK/game"

echo "frames: boss fights and the densest waves" >&2
# The game's frame program now and then aborts on a corrupted heap, in a frame where it copies out
# every particle and only with all the rasteriser's threads: about one run in 25 of the waves4
# scene. Such a run is said, and run once more.
again_once() {
    local out status
    if out=$("$@" 2>/dev/null); then echo "$out"; return 0; else status=$?; fi
    echo "  $(basename "$1") $2 stopped with status $status; running it once more" >&2
    "$@" 2>/dev/null
}
# The densest moment of the two stages without a boss, found by running their logic ahead.
best_ships=0
for stage in 2 4; do
    line=$("$B/velmor-bench-frame" "$stage" 86 0 WAVES "$WORK/none" 2>/dev/null)
    ships=$(echo "$line" | field ships)
    if [ "$ships" -gt "$best_ships" ]; then best_ships=$ships; WAVE_STAGE=$stage; WAVE_AT=$(echo "$line" | field densest_s); fi
done
# name stage ahead-seconds kind; the boss fights as far in as their attacks go.
SCENES=("battleship 1 47 BOSS" "destroyer 3 30 BOSS" "station 5 20 BOSS" "waves$WAVE_STAGE $WAVE_STAGE $WAVE_AT WAVES")
# Each scene is held at its heaviest moment and written as a snapshot; the bare engine draws that
# snapshot (see bench/SceneSnapshot.h). Both pictures are kept, and must be the same to the byte.
PICTURES=$BUILD/bench-results/pictures
mkdir -p "$PICTURES"
# One held frame varies by more than the goal's margin from run to run (the engine's own clock
# places the particles), so the rounds alternate all threads and one thread and the table takes
# the median of each figure.
for threads in $(for _ in $(seq "$ROUNDS"); do echo all 1; done); do
    for scene in "${SCENES[@]}"; do
        read -r name stage ahead kind <<<"$scene"
        if [ "$threads" = 1 ]; then export LP_NUM_THREADS=1; else unset LP_NUM_THREADS; fi
        game=$(BENCH_PICTURE="$PICTURES/$name.$threads.game.ppm" \
            again_once "$B/velmor-bench-frame" "$stage" "$ahead" "$FRAMES" "$kind" "$WORK/$name.snapshot")
        bare=$(BENCH_PICTURE="$PICTURES/$name.$threads.bare.ppm" \
            "$B/velmor-bench-bare-scene" "$WORK/game" "$WORK/$name.snapshot" "$WARM" "$FRAMES" 2>/dev/null)
        cp "$WORK/$name.snapshot" "$PICTURES/$name.$threads.snapshot"
        same=0
        cmp -s "$PICTURES/$name.$threads.game.ppm" "$PICTURES/$name.$threads.bare.ppm" && same=1
        record "frame.$threads.$name.game" "$(echo "$game" | field frame_ms)"
        record "frame.$threads.$name.bare" "$(echo "$bare" | field frame_ms)"
        record "frame.$threads.$name.moving" "$(echo "$game" | field moving_ms)"
        record "frame.$threads.$name.emitters" "$(echo "$game" | field emitters)"
        record "frame.$threads.$name.particles" "$(echo "$game" | field particles)"
        record "frame.$threads.$name.bare_particles" "$(echo "$bare" | field particles)"
        record "frame.$threads.$name.unmatched" "$(echo "$bare" | field unmatched)"
        record "frame.$threads.$name.same" "$same"
        record "memory.$name.game" "$(echo "$game" | field peak_kb)"
        record "memory.$name.bare" "$(echo "$bare" | field peak_kb)"
    done
done

echo "frames full screen on a 1920x1080 screen, all threads" >&2
# The same moments with the game full screen: its 3D scene at the picture's own 1440x1080 pixels,
# the 2D layers scaled. The anchor is the same program in its 640x480 window, in the same round.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$WORK/display-full" >"$WORK/xvfb-full.log" 2>&1 &
FULL_XVFB_PID=$!
for _ in $(seq 50); do [ -s "$WORK/display-full" ] && break; sleep 0.1; done
unset LP_NUM_THREADS
for _ in $(seq "$ROUNDS"); do
    for scene in "${SCENES[@]}"; do
        read -r name stage ahead kind <<<"$scene"
        full=$(DISPLAY=:$(cat "$WORK/display-full") BENCH_FULL_SCREEN=1 \
            again_once "$B/velmor-bench-frame" "$stage" "$ahead" "$FRAMES" "$kind" "$WORK/$name.full.snapshot")
        window=$(again_once "$B/velmor-bench-frame" "$stage" "$ahead" "$FRAMES" "$kind" "$WORK/$name.window.snapshot")
        record "fullscreen.$name.game" "$(echo "$full" | field frame_ms)"
        record "fullscreen.$name.window" "$(echo "$window" | field frame_ms)"
    done
done
unset LP_NUM_THREADS

echo "memory over whole games" >&2
# Two whole games won in the window, with the name entry, the score table and the settings between
# (see bench/WholeRunMemory.cpp); every 8th frame drawn, to keep it to a few minutes. In a folder of
# its own: the save files and replays it writes stay out of the start-up runs' folder.
mkdir "$WORK/run"
ln -s "$GAME/resources" "$WORK/run/resources"
ln -s "$GAME/levels" "$WORK/run/levels"
line=$(cd "$WORK/run" && "$B/velmor-bench-whole-run" 2 8 2>/dev/null)
record "wholerun.peak" "$(echo "$line" | field peak_kb)"
record "wholerun.menu_first" "$(echo "$line" | sed -n 's/.*menu_kb=\([0-9]*\),.*/\1/p')"
record "wholerun.menu_last" "$(echo "$line" | sed -n 's/.*menu_kb=[0-9,]*,\([0-9]*\) .*/\1/p')"
record "wholerun.won" "$(echo "$line" | field won)"

echo "start-up" >&2
# On two cores, the first two this script may use.
TWO=$(python3 -c "import os; print(','.join(map(str, sorted(os.sched_getaffinity(0))[:2])))")
for i in 1 2 3 4 5; do
    line=$(BENCH_EXEC_NS=$(date +%s%N) taskset -c "$TWO" "$B/velmor-bench-first-frame" 2>/dev/null)
    record "startup.game" "$(echo "$line" | field first_frame_s)"; record "cpu.game" "$(echo "$line" | field cpu_s)"
    line=$(BENCH_EXEC_NS=$(date +%s%N) taskset -c "$TWO" "$B/velmor-bench-bare-first-frame" 2>/dev/null)
    record "startup.bare" "$(echo "$line" | field first_frame_s)"; record "cpu.bare" "$(echo "$line" | field cpu_s)"
    line=$(BENCH_EXEC_NS=$(date +%s%N) taskset -c "$TWO" "$B/velmor-bench-bare-first-frame" menu 2>/dev/null)
    record "startup.bare_menu" "$(echo "$line" | field first_frame_s)"
done

echo "frame pacing" >&2
# The menu and stage 1 at the default frame cap (the display's rate; 60 under Xvfb), each beside the
# same scene uncapped, the anchor; the rounds' medians go in the table.
for _ in $(seq "$ROUNDS"); do
    for scene in menu stage; do
        for cap in default unlimited; do
            line=$("$B/velmor-bench-pacing" "$scene" "$cap" "$PACING_SECONDS" 2>/dev/null)
            for name in cores fps p50_ms p99_ms cap; do
                record "pacing.$scene.$cap.$name" "$(echo "$line" | field "$name")"
            done
        done
    done
done

echo "per-frame logic and the whole game" >&2
# The engine greets on stdout, so the results go to files of their own.
"$B/bench_play_frame" --benchmark_out="$WORK/play_frame.json" --benchmark_out_format=json >/dev/null 2>&1
"$B/bench_whole_game" --benchmark_out="$WORK/whole_game.json" --benchmark_out_format=json >/dev/null 2>&1

fi

echo "score service, 50 clients" >&2
# Below 32768, where the system takes the load clients' own ports from: one of theirs must not
# hold the service's.
PORT=$((20000 + RANDOM % 12000))
wait_port() { for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0; sleep 0.05; done; return 1; }
mkdir -p "$WORK/pg"
chmod 755 "$WORK"
[ "$(id -u)" -ne 0 ] || chown nobody:nogroup "$WORK/pg"
"${AS_PG[@]}" "$PG_BIN/initdb" -D "$WORK/pg/data" -U velmor --auth=trust -E UTF8 --locale=C >/dev/null
"${AS_PG[@]}" "$PG_BIN/pg_ctl" -D "$WORK/pg/data" -l "$WORK/pg/server.log" -w \
    -o "-p $PORT -k $WORK/pg -c listen_addresses=''" start >/dev/null
PG_STARTED=1
"$PG_BIN/psql" -q "postgresql://velmor@/postgres?host=$WORK/pg&port=$PORT" -c "CREATE DATABASE scores"
# store-name --db
STORES=("game $WORK/scores.sqlite3" "postgres postgresql://velmor@/scores?host=$WORK/pg&port=$PORT")
for store in "${STORES[@]}"; do
    read -r name db <<<"$store"
    # Limits wide open: the benchmark's one address stands for many players.
    VELMOR_SUBMISSION_KEY=$KEY "$BUILD/server/velmor-scored" --listen "127.0.0.1:$PORT" --db "$db" \
        --submit-burst 100000000 --submit-per-minute 100000000 --max-connections-per-address 1000 \
        >"$WORK/scored-$name.log" 2>&1 &
    SERVER_PID=$!
    wait_port "$PORT"
    "$B/velmor-bench-score-load" "$PORT" submit 10 1 "$KEY" >/dev/null # a table of real rows to read
    record "reads.$name" "$("$B/velmor-bench-score-load" "$PORT" read 50 "$SECONDS_EACH" "$KEY" "$WORK/table.txt")"
    record "submits.$name" "$("$B/velmor-bench-score-load" "$PORT" submit 50 "$SECONDS_EACH" "$KEY")"
    kill "$SERVER_PID"; wait "$SERVER_PID" 2>/dev/null || true
done
# A port of its own: the service's closed connections leave the last one in TIME-WAIT, which the
# bare server's SO_REUSEPORT does not bind over.
BARE_PORT=$((PORT + 1))
"$B/velmor-bench-bare-scored" "$BARE_PORT" "$WORK/table.txt" >/dev/null 2>&1 &
SERVER_PID=$!
wait_port "$BARE_PORT"
record "reads.bare" "$("$B/velmor-bench-score-load" "$BARE_PORT" read 50 "$SECONDS_EACH" "$KEY")"
record "submits.bare" "$("$B/velmor-bench-score-load" "$BARE_PORT" submit 50 "$SECONDS_EACH" "$KEY")"

# The raw results stay beside the build, so the table can be printed again with bench/table.py.
mkdir -p "$BUILD/bench-results"
cp "$RESULTS" "$BUILD/bench-results/"
[ "$ONLY" != all ] || cp "$WORK/play_frame.json" "$WORK/whole_game.json" "$BUILD/bench-results/"
python3 "$ROOT/bench/table.py" "$RESULTS" "$WORK/play_frame.json" "$WORK/whole_game.json"
