#!/bin/bash
# Plays a short game of the built game as a player would and follows its score to every place it
# must reach: a virtual X server, the OpenGL driver on Mesa's software renderer, "n" at the console
# question, keys sent to the window, velmor-scored on a free loopback port with a fresh database.
#
#   online:  start, fly and fire, give up with Escape, type "ace" on the name grid, OK; then the
#            save files and the service's table must hold the name and the score, and the highscore
#            screen must draw the online row and the local row.
#   offline: the same game over twice with the service unreachable: first hung (it takes the
#            connection and never answers), then gone (nothing listens). Each time the saves must
#            still happen and the menu must come back within the client's time-outs; the highscore
#            screen shows "Loading..." while the fetch waits and then the error text.
#
# usage: scores_e2e.sh online|offline <game executable> <ready-to-run game folder> <velmor-scored>
#                      <folder for the screenshots>
# The submission key comes in the environment (VELMOR_SUBMISSION_KEY), as the service takes it.
set -euo pipefail

mode=$1
game_exe=$(realpath "$2")
game_dir=$(realpath "$3")
scored_exe=$(realpath "$4")
shots_dir=$5
case "$mode" in online | offline) ;; *) echo "mode must be online or offline" >&2; exit 2 ;; esac
: "${VELMOR_SUBMISSION_KEY:?the submission key of the build is needed in the environment}"

. "$(dirname "$0")/../support/e2e_session.sh"
step_timeout=$E2E_STEP_TIMEOUT # seconds; generous for a loaded machine
E2E_KEY_HOLD=0.12              # the game polls presses once per frame
# The client gives up on a dead address after 3 s and on a silent service after 5 s; the menu must
# be back within that plus room for a loaded machine to draw and photograph it.
client_timeout=5
return_slack=${VELMOR_E2E_RETURN_SLACK:-25}

e2e_begin "$shots_dir"
work=$E2E_WORK
scored_pid=""
# A stopped service must be woken to take its end.
e2e_on_exit '[ -z "$scored_pid" ] || { kill -CONT "$scored_pid"; kill "$scored_pid"; } 2>/dev/null'
e2e_show_on_failure "velmor-scored stderr" "$work/scored.err"

now() { date +%s.%N; }
seconds_since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }

mkdir -p "$work/expected"
e2e_link_game_files "$game_dir" "$work/game"
res="$work/game/resources"
for picture in corvane_logo.jpg menu01.png menu02.png game_finished.png stats_screen.png; do
    [ -f "$res/$picture" ] || fail "the game's picture $picture is missing: build the assets first"
done

# --- the score service, on a port of its own ------------------------------------------------
VELMOR_SUBMISSION_KEY="$VELMOR_SUBMISSION_KEY" "$scored_exe" --listen 127.0.0.1:0 --db "$work/scores.db" \
    >"$work/scored.out" 2>"$work/scored.err" &
scored_pid=$!
port=""
for _ in $(seq 1 $((step_timeout * 10))); do
    port=$(sed -n 's/^velmor-scored listening on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$work/scored.out")
    [ -n "$port" ] && break
    kill -0 "$scored_pid" 2>/dev/null || fail "velmor-scored did not start"
    sleep 0.1
done
[ -n "$port" ] || fail "velmor-scored did not say where it listens"
table() { curl -sS --max-time 20 "http://127.0.0.1:$port/files/corvane_online_score.php?modo=lectura"; }

# --- a display of our own, and the game started as a player starts it ---------------------
e2e_start_x "$step_timeout"
e2e_start_game "$work/game" "$game_exe" VELMOR_SCORE_SERVICE="127.0.0.1:$port"
e2e_wait_for_window "Velmor Corvane" "$step_timeout"
e2e_keys_to_window

# --- looking at the screen -------------------------------------------------------------------
shot_count=0
shot="$work/shot.png"
shoot() { # the screen into $shot; retried, a busy server may refuse one grab
    for _ in 1 2 3 4 5; do
        import -window root "$shot" 2>/dev/null && [ -s "$shot" ] && return 0
        sleep 0.5
    done
    fail "no screenshot could be taken"
}
keep() { # name: keeps the last screenshot under the next number
    shot_count=$((shot_count + 1))
    cp "$shot" "$shots_dir/$(printf '%02d' "$shot_count")-$1.png"
}

# Pixels of a region that differ from the picture by more than the fuzz.
differing() { # picture geometry [fuzz]
    convert "$1" -crop "$2" +repage "$work/a.png"
    convert "$shot" -crop "$2" +repage "$work/b.png"
    # compare reports the count on stderr and exits 1 when any pixel differs.
    compare -metric AE -fuzz "${3:-12%}" "$work/a.png" "$work/b.png" null: 2>&1 >/dev/null | awk '{print int($1)}' || true
}
matches() { # picture region...: each region within 1 per cent of the picture
    local picture=$1
    shift
    for region in "$@"; do
        local w=${region%%x*} rest=${region#*x}
        local h=${rest%%+*}
        local n
        n=$(differing "$picture" "$region")
        [ -n "$n" ] && [ "$n" -le $((w * h / 100)) ] || return 1
    done
}
# Pixels the game wrote over the picture in a region: white text on the dark glass panels.
written() { # picture geometry
    differing "$1" "$2" 35%
}

# Waits until the screen matches the picture in the regions; keeps the screenshot.
wait_for_screen() { # name picture region...
    local name=$1 picture=$2
    shift 2
    for _ in $(seq 1 $((step_timeout * 2))); do
        [ -f "$work/game.status" ] && fail "the game ended at '$name' (status $(cat "$work/game.status"))"
        shoot
        if matches "$picture" "$@"; then
            keep "$name"
            echo "ok: $name"
            return 0
        fi
        sleep 0.5
    done
    keep "$name"
    fail "the screen never showed '$name'"
}

key() { e2e_press "$1"; }

# --- the screens' pictures and regions ---------------------------------------------------------
e="$work/expected"
convert "$res/corvane_logo.jpg" "$res/menu02.png" -geometry +170+338 -composite \
    "$res/menu01.png" -geometry +161+325 -composite -alpha off "$e/menu-start.png"
convert "$res/corvane_logo.jpg" "$res/menu02.png" -geometry +329+338 -composite \
    "$res/menu01.png" -geometry +161+325 -composite -alpha off "$e/menu-scores.png"
convert "$res/corvane_logo.jpg" "$res/menu02.png" -geometry +329+388 -composite \
    "$res/menu01.png" -geometry +161+325 -composite -alpha off "$e/menu-quit.png"
convert "$res/game_finished.png" -alpha off "$e/game-over.png"
convert "$res/stats_screen.png" -alpha off "$e/scores.png"
logo_region=640x320+0+0
menu_region=318x116+161+325
game_over_title=640x90+0+0
scores_title=640x52+0+0
# Below the key hint the game writes: the picture alone.
scores_foot=640x18+0+462

# Name grid: cell = 10 * row + column, the rectangles the game highlights.
cell_x1() { echo $((62 + 47 * $1 + ($1 == 9 ? 15 : 0))); }
cell_y1() { echo $((272 + 47 * $1)); }
# The cell under the highlight: the one whose inner corner is lit most above the picture.
highlighted_cell() {
    convert "$shot" "$e/game-over.png" -compose difference -composite -colorspace gray "$work/diff.png"
    local format="" cell
    for cell in $(seq 0 39); do
        format+="%[fx:p{$(($(cell_x1 $((cell % 10))) + 6)),$(($(cell_y1 $((cell / 10))) + 6))}] "
    done
    convert "$work/diff.png" -format "$format" info: |
        awk '{ best = -1; for (i = 1; i <= NF; i++) if ($i > 0.12 && (best < 0 || $i > $best)) best = i;
               print best < 0 ? -1 : best - 1 }'
}
name_pixels() { written "$e/game-over.png" 300x40+43+187; }

# Moves the highlight to a cell one arrow at a time, reading the screen after every press, so a
# press the game missed is simply made again and none is made twice.
goto_cell() { # target
    local target=$1 at tries=0
    while :; do
        tries=$((tries + 1))
        [ "$tries" -le 80 ] || fail "the highlight never reached cell $target"
        [ -f "$work/game.status" ] && fail "the game ended during the name entry"
        shoot
        at=$(highlighted_cell)
        [ "$at" = "$target" ] && return 0
        if [ "$at" -lt 0 ]; then sleep 0.5; continue; fi
        local dr=$((target / 10 - at / 10)) dc=$((target % 10 - at % 10))
        if [ "$dc" -gt 0 ]; then key Right
        elif [ "$dc" -lt 0 ]; then key Left
        elif [ "$dr" -gt 0 ]; then key Down
        else key Up
        fi
        # Wait for the move to show before deciding the next press.
        local waited
        for waited in $(seq 1 $((step_timeout * 2))); do
            sleep 0.25
            shoot
            [ "$(highlighted_cell)" != "$at" ] && break
            # A press the game never saw: after a while, press again.
            [ "$waited" -ge 40 ] && break
        done
    done
}
# Types the highlighted cell's character with X and waits until the name has grown.
type_cell() {
    shoot
    local before
    before=$(name_pixels)
    key x
    for waited in $(seq 1 $((step_timeout * 4))); do
        sleep 0.25
        shoot
        [ "$(name_pixels)" -gt $((before + 15)) ] && return 0
        [ "$waited" -eq 60 ] && key x # the press was missed
    done
    fail "X on the name grid typed nothing"
}

# --- one game, from the menu to the game-over screen --------------------------------------------
play_one_game() { # number
    local n=$1
    wait_for_screen "menu-$n" "$e/menu-start.png" "$logo_region" "$menu_region"
    key x
    # The menu fades out and stage 1 begins. A press the game missed is made again: in play, X
    # only fires.
    local waited
    for waited in $(seq 1 $((step_timeout * 2))); do
        shoot
        matches "$e/menu-start.png" "$logo_region" || break
        [ $((waited % 40)) -eq 0 ] && key x
        sleep 0.5
    done
    sleep 3
    shoot
    keep "play-$n"
    # Fly and fire for a few seconds: X held, the ship weaving left and right.
    e2e_key_down x
    local i
    for i in 1 2 3 4; do
        e2e_key_down Left
        sleep 0.6
        e2e_key_up Left
        e2e_key_down Right
        sleep 0.6
        e2e_key_up Right
    done
    shoot
    keep "firing-$n"
    e2e_key_up x
    sleep 0.3
    key Escape
    # The ship breaks up, then the game-over screen; Escape again if the press was missed.
    for waited in $(seq 1 $((step_timeout * 2))); do
        [ -f "$work/game.status" ] && fail "the game ended before its game over"
        shoot
        matches "$e/game-over.png" "$game_over_title" && break
        [ $((waited % 40)) -eq 0 ] && key Escape
        sleep 0.5
    done
    wait_for_screen "game-over-$n" "$e/game-over.png" "$game_over_title"
}

type_name() { # letters of the grid's first row
    local word=$1 i letter cell
    for ((i = 0; i < ${#word}; i++)); do
        letter=${word:i:1}
        cell=$(($(printf '%d' "'$letter") - 97))
        goto_cell "$cell"
        type_cell
    done
}

hex() { od -An -v -tx1 "$1" | tr -d ' \n'; }
# The little-endian s32 at a byte offset of a file.
s32_at() { # file offset
    od -An -v -t d4 -j "$2" -N 4 "$1" | tr -d ' '
}
name_hex() { printf '%s' "$1" | od -An -v -tx1 | tr -d ' \n'; }
check_saves() { # name times-played
    local g="$work/game"
    [ "$(hex "$g/pname")" = "$(printf '%02x' ${#1})$(name_hex "$1")" ] || fail "pname holds $(hex "$g/pname")"
    [ "$(stat -c %s "$g/stats")" = 32 ] || fail "stats is $(stat -c %s "$g/stats") bytes"
    [ "$(s32_at "$g/stats" 12)" = "$2" ] || fail "stats counts $(s32_at "$g/stats" 12) games, not $2"
    local played=$(($(s32_at "$g/stats" 0) * 3600 + $(s32_at "$g/stats" 4) * 60 + $(s32_at "$g/stats" 8)))
    [ "$played" -ge $((3 * $2)) ] || fail "stats holds only ${played}s of play"
    [ "$(s32_at "$g/stats" 28)" -gt 0 ] || fail "stats counts no bullets shot"
}

# The local table's first entry: name and score.
check_first_local_entry() { # name score
    local g="$work/game" head
    head=$(hex "$g/scores" | cut -c 1-$((2 + 2 * ${#1} + 8)))
    local score_hex
    score_hex=$(printf '%08x' "$2" | sed 's/\(..\)\(..\)\(..\)\(..\)/\4\3\2\1/')
    [ "$head" = "$(printf '%02x' ${#1})$(name_hex "$1")$score_hex" ] ||
        fail "scores starts with $head, not $1 with $2"
}

confirm_name() { # name; returns when the menu is back, the seconds it took in $confirm_seconds
    goto_cell 39
    keep "$1-typed"
    local started
    started=$(now)
    key x
    wait_for_screen "menu-after-$1" "$e/menu-start.png" "$logo_region" "$menu_region"
    confirm_seconds=$(seconds_since "$started")
    echo "menu back $confirm_seconds s after OK"
}

# --- the highscore screen -----------------------------------------------------------------------
open_scores() {
    key Right
    wait_for_screen "menu-on-scores" "$e/menu-scores.png" "$menu_region"
    key x
}
leave_scores_and_quit() {
    key x
    wait_for_screen "menu-back-from-scores" "$e/menu-scores.png" "$logo_region" "$menu_region"
    key Down
    wait_for_screen "menu-on-quit" "$e/menu-quit.png" "$menu_region"
    key x
    e2e_wait_for_exit "$step_timeout" || fail "the game did not end after Quit"
    [ "$E2E_STATUS" = 0 ] || fail "exit status $E2E_STATUS after Quit"
}
# Text written in a region of the highscore screen, in pixels.
scores_text() { written "$e/scores.png" "$1"; }
# Waits until the highscore screen is up with text at every region given.
wait_for_scores_text() { # name region...
    local name=$1
    shift
    for _ in $(seq 1 $((step_timeout * 2))); do
        [ -f "$work/game.status" ] && fail "the game ended at '$name'"
        shoot
        if matches "$e/scores.png" "$scores_title" "$scores_foot"; then
            local ok=yes region
            for region in "$@"; do
                [ "$(scores_text "$region")" -ge 20 ] || ok=no
            done
            if [ "$ok" = yes ]; then
                keep "$name"
                echo "ok: $name"
                return 0
            fi
        fi
        sleep 0.5
    done
    keep "$name"
    fail "the highscore screen never showed '$name'"
}

# Online row 1 and local row 1, name part and score part.
online_name=140x16+60+100
online_score=130x16+200+100
local_name=150x16+350+320
local_score=130x16+500+320
stats_first=270x16+350+94
error_last_line=270x16+60+200

# The same text drawn at two places must look the same: the white strokes of both, compared.
strokes() { # geometry out
    convert "$shot" -crop "$1" +repage -colorspace gray -threshold 75% "$2"
}
same_text() { # geometry geometry
    strokes "$1" "$work/s1.png"
    strokes "$2" "$work/s2.png"
    local n
    n=$(compare -metric AE "$work/s1.png" "$work/s2.png" null: 2>&1 >/dev/null | awk '{print int($1)}' || true)
    [ -n "$n" ] && [ "$n" -le 12 ]
}

if [ "$mode" = online ]; then
    play_one_game 1
    type_name ace
    confirm_name ace
    check_saves ace 1
    score=$(s32_at "$work/game/stats" 16)
    [ "$score" -gt 0 ] || fail "the game's total score is $score"
    check_first_local_entry ace "$score"
    reply=$(table) || fail "the service's table could not be fetched"
    [ "$reply" = "@ace@$score@" ] || fail "the service's table is '$reply', expected '@ace@$score@'"
    echo "ok: saves and the service's table hold ace with $score"

    open_scores
    wait_for_scores_text scores-online "$online_name" "$online_score" "$local_name" "$local_score" "$stats_first"
    same_text "$online_name" "$local_name" || fail "online row 1 and local row 1 do not read alike"
    same_text "$online_score" "$local_score" || fail "the online score and the local score do not read alike"
    # Rows 2 to 5 of the local table are the default entries, drawn as well.
    for row in 1 2 3 4; do
        [ "$(scores_text "280x16+350+$((320 + 20 * row))")" -ge 20 ] || fail "local row $((row + 1)) is not drawn"
    done
    # Nothing else in the online block: one row only.
    [ "$(scores_text 270x16+60+120)" -lt 5 ] || fail "a second online row is drawn"
    leave_scores_and_quit
    echo "PASS: game over, name ace typed, saves, service table and highscore screen agree on $score; status 0"
else
    # First the service takes connections and never answers.
    kill -STOP "$scored_pid"
    play_one_game 1
    type_name ace
    confirm_name ace
    awk -v s="$confirm_seconds" -v l=$((client_timeout + return_slack)) 'BEGIN { exit !(s <= l) }' ||
        fail "the menu took $confirm_seconds s to come back from a silent service"
    # Well under the client's time-out would mean the submission never waited on the service.
    awk -v s="$confirm_seconds" -v l=$((client_timeout - 1)) 'BEGIN { exit !(s >= l) }' ||
        fail "the menu came back after $confirm_seconds s: the silent service was not waited for"
    check_saves ace 1
    first_score=$(s32_at "$work/game/stats" 16)
    check_first_local_entry ace "$first_score"
    echo "ok: silent service; saves written, menu back in $confirm_seconds s"

    # The highscore screen waits on the silent service with "Loading..." up.
    open_scores
    wait_for_scores_text scores-loading 80x16+60+100 "$local_name" "$stats_first"
    [ "$(scores_text "$error_last_line")" -lt 5 ] || fail "the error text showed before the fetch ended"
    wait_for_scores_text scores-error "$error_last_line" "$local_name"
    echo "ok: Loading... while the fetch waited, then the error text"
    key x
    wait_for_screen "menu-back-from-scores" "$e/menu-scores.png" "$logo_region" "$menu_region"
    key Left
    wait_for_screen "menu-on-start" "$e/menu-start.png" "$menu_region"

    # Then the service is gone: nothing listens on its port.
    kill -KILL "$scored_pid"
    wait "$scored_pid" 2>/dev/null || true
    scored_pid=""
    play_one_game 2
    # The cursor stays on OK from the last game over, and the name is kept: X confirms at once.
    shoot
    [ "$(highlighted_cell)" = 39 ] || fail "the second game over does not start on OK"
    confirm_name ace
    awk -v s="$confirm_seconds" -v l="$return_slack" 'BEGIN { exit !(s <= l) }' ||
        fail "the menu took $confirm_seconds s to come back with no service"
    check_saves ace 2
    second_score=$(($(s32_at "$work/game/stats" 16) - first_score))
    check_first_local_entry ace $((second_score > first_score ? second_score : first_score))
    echo "ok: no service; saves written, menu back in $confirm_seconds s"
    open_scores
    wait_for_scores_text scores-no-service "$error_last_line" "$local_name" "$stats_first"
    leave_scores_and_quit
    echo "PASS: game over without a service saves locally and returns to the menu; status 0"
fi
