#!/usr/bin/env bash
# The score service against a bare cpp-httplib server giving the same replies: table reads and
# valid submissions with CLIENTS clients (default 50), requests per second and p50/p99 latency,
# then a kill -9 in the middle of a burst of submissions and a check that every confirmed one is
# in the database after the restart.
#
#   bench/service/run.sh [BUILD_DIR]     (velmor-scored must be built in BUILD_DIR, default build)
#
# CLIENTS, SECONDS_EACH, SERVER_CPUS (default 2,3) and LOAD_CPUS (default 4-7) may be set.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
clients=${CLIENTS:-50}
seconds=${SECONDS_EACH:-8}
server_cpus=${SERVER_CPUS:-2,3}
load_cpus=${LOAD_CPUS:-4-7}
scored=$build/server/velmor-scored
[ -x "$scored" ] || { echo "no $scored: build the target velmor-scored first" >&2; exit 1; }

out=$build/bench-service
mkdir -p "$out"
flags="-std=c++17 -O2 -pthread -Wall -Wextra -Wpedantic -Wshadow"
# shellcheck disable=SC2046
g++ $flags -I"$root/src" -o "$out/score_load" "$root/bench/service/ScoreLoad.cpp" "$root/src/persist/Rc4Digits.cpp"
# shellcheck disable=SC2046
g++ $flags -o "$out/bare_score_server" "$root/bench/service/BareScoreServer.cpp" $(pkg-config --cflags --libs cpp-httplib)

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

key=benchmarkkey0123
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
wait_port() { for _ in $(seq 100); do curl -s -o /dev/null "http://127.0.0.1:$1/" && return 0; sleep 0.1; done; return 1; }
start_scored() {
  VELMOR_SUBMISSION_KEY=$key taskset -c "$server_cpus" "$scored" --listen "127.0.0.1:$1" --db "$work/scores.sqlite3" \
    --submit-burst 100000000 --submit-per-minute 100000000 >>"$work/scored.out" 2>>"$work/scored.log" &
  scored_pid=$!
  pids+=("$scored_pid")
  wait_port "$1"
}
load() { taskset -c "$load_cpus" "$out/score_load" "$@"; }

port=$(free_port)
start_scored "$port"
# A full table of 100 rows, so the reads carry the reply the game sees on a busy service.
load "$port" submits 20 1 "$key" >/dev/null
curl -s "http://127.0.0.1:$port/files/corvane_online_score.php?modo=lectura" >"$work/table"
bare_port=$(free_port)
taskset -c "$server_cpus" "$out/bare_score_server" "$bare_port" "$work/table" >/dev/null &
pids+=($!)
wait_port "$bare_port"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p" <<<"$2"; }
printf '%-8s %-8s %10s %8s %8s %7s %8s\n' measure server per_s p50_ms p99_ms failed ratio
for kind in reads submits; do
  bare=$(load "$bare_port" "$kind" "$clients" "$seconds" "$key")
  ours=$(load "$port" "$kind" "$clients" "$seconds" "$key")
  for who in bare ours; do
    line=${!who}
    r=$(ratio "$(field per_s "$line")" "$(field per_s "$bare")")
    printf '%-8s %-8s %10s %8s %8s %7s %8s\n' "$kind" "$who" "$(field per_s "$line")" "$(field p50_ms "$line")" \
      "$(field p99_ms "$line")" "$(field failed "$line")" "$r"
  done
done

# kill -9 in the middle of a burst: every submission that was confirmed must be in the file.
: >"$work/confirmed"
STORED_LOG=$work/confirmed load "$port" submits "$clients" 3 "$key" >/dev/null &
loader=$!
sleep 1.5
kill -9 "$scored_pid"
wait "$scored_pid" 2>/dev/null || true
wait "$loader" || true
start_scored "$port"
kill "$scored_pid"
wait "$scored_pid" 2>/dev/null || true
sqlite3 "$work/scores.sqlite3" "SELECT name || ' ' || score FROM submissions" | sort >"$work/stored"
sort "$work/confirmed" >"$work/confirmed.sorted"
missing=$(comm -23 "$work/confirmed.sorted" "$work/stored" | wc -l)
echo "kill -9 during submissions: $(wc -l <"$work/confirmed.sorted") confirmed before the kill, $missing of them missing after the restart"
[ "$missing" -eq 0 ]
