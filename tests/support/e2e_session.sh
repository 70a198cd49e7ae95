# The pieces every on-screen test of the built game needs: a scratch folder that is removed at the
# end, a private X server, the game (or a probe) started in a folder of its own with its output and
# exit status kept, its window, and key presses. Each test keeps its own steps and checks.
#
# Sourced, never run:   . "$(dirname "$0")/../support/e2e_session.sh"
# Works under `set -u` and `set -euo pipefail` alike. Everything is private to one test (its own
# folder from mktemp, its own display from Xvfb -displayfd), so tests can run side by side.
#
# What it sets:
#   E2E_WORK          the scratch folder (game.out, game.err, game.status of the last launch)
#   E2E_SHOTS         the screenshot folder given to e2e_begin, named in failure messages
#   E2E_GAME_PID      the process of the game or probe itself, empty once it has ended
#   E2E_WINDOW        the window found by e2e_wait_for_window
#   E2E_STATUS        the exit status, once e2e_wait_for_exit has seen the end
#   E2E_STEP_TIMEOUT  seconds for one step of the slow tests (VELMOR_E2E_STEP_TIMEOUT, default 90)
#   E2E_KEY_HOLD      seconds e2e_press holds a key down (the game polls presses once per frame)

E2E_STEP_TIMEOUT=${VELMOR_E2E_STEP_TIMEOUT:-90}
E2E_KEY_HOLD=0.15
E2E_WORK=""
E2E_SHOTS=""
E2E_GAME_PID=""
E2E_LAUNCHER_PID=""
E2E_XVFB_PID=""
E2E_WINDOW=""
E2E_STATUS=""
E2E_KEY_ARGS=()
E2E_EXIT_HOOKS=()
E2E_FAILURE_LOGS=()

# e2e_need_tools TOOL...: exits 77 (skipped) when one of them is not installed.
e2e_need_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
    done
}

# e2e_begin SHOTS_DIR: a fresh screenshot folder and the scratch folder, both cleaned up for us.
e2e_begin() {
    E2E_SHOTS=$1
    rm -rf "$E2E_SHOTS"
    mkdir -p "$E2E_SHOTS"
    E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/velmor-e2e-XXXXXX")
    trap e2e_cleanup EXIT
}

# e2e_on_exit COMMAND: runs COMMAND (eval'd) at the end, before the X server goes.
e2e_on_exit() { E2E_EXIT_HOOKS+=("$1"); }

# e2e_show_on_failure LABEL FILE: fail prints FILE too, under LABEL.
e2e_show_on_failure() { E2E_FAILURE_LOGS+=("$1" "$2"); }

# The game is only signalled here, not waited for: a probe may not heed SIGTERM, and everything
# ends for sure once its X server is gone.
e2e_cleanup() {
    [ -n "$E2E_GAME_PID" ] && kill "$E2E_GAME_PID" 2>/dev/null || true
    local hook
    for hook in ${E2E_EXIT_HOOKS[@]+"${E2E_EXIT_HOOKS[@]}"}; do
        eval "$hook" || true
    done
    [ -n "$E2E_XVFB_PID" ] && kill "$E2E_XVFB_PID" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$E2E_WORK"
}

# fail MESSAGE: ends the test, showing the game's stderr and where the screenshots are.
fail() {
    echo "FAIL: $*" >&2
    if [ -n "$E2E_WORK" ] && [ -s "$E2E_WORK/game.err" ]; then
        echo "--- game stderr:" >&2
        # Without a window manager the X11 device warns about XGetInputFocus: noise, left out.
        grep -v XGetInputFocus "$E2E_WORK/game.err" >&2 || true
    fi
    local i
    for ((i = 0; i < ${#E2E_FAILURE_LOGS[@]}; i += 2)); do
        if [ -f "${E2E_FAILURE_LOGS[i + 1]}" ]; then
            echo "--- ${E2E_FAILURE_LOGS[i]}:" >&2
            cat "${E2E_FAILURE_LOGS[i + 1]}" >&2 || true
        fi
    done
    [ -n "$E2E_SHOTS" ] && echo "screenshots: $E2E_SHOTS" >&2
    exit 1
}

# e2e_start_x SECONDS [WIDTHxHEIGHT]: an X server (640x480 unless asked) on a free display of its
# own; exports DISPLAY.
# -noreset: without it the server resets each time its last client leaves, as every xdotool call
# does before the game has connected, and a game connecting during a reset finds no display.
e2e_start_x() {
    local seconds=$1 size=${2:-640x480} display="$E2E_WORK/display"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$display" >"$E2E_WORK/xvfb.log" 2>&1 &
    E2E_XVFB_PID=$!
    local _
    for _ in $(seq 1 $((seconds * 10))); do
        [ -s "$display" ] && break
        kill -0 "$E2E_XVFB_PID" 2>/dev/null || fail "Xvfb did not start: $(cat "$E2E_WORK/xvfb.log")"
        sleep 0.1
    done
    [ -s "$display" ] || fail "Xvfb gave no display number"
    export DISPLAY=":$(head -n 1 "$display")"
}

# e2e_link_game_files GAME_DIR FOLDER [NAME...]: links the built game's resources and levels (or
# just the NAMEs) into FOLDER, so the game runs there and its save files never touch the build.
e2e_link_game_files() {
    local game_dir=$1 folder=$2
    shift 2
    [ $# -gt 0 ] || set -- resources levels
    mkdir -p "$folder"
    local name
    for name in "$@"; do
        ln -s "$game_dir/$name" "$folder/$name"
    done
}

# e2e_launch FOLDER INPUT COMMAND...: runs COMMAND in FOLDER in the background, INPUT (when not
# empty) as its one line of stdin; stdout and stderr go to game.out and game.err and, once it has
# ended, its exit status to game.status in E2E_WORK. E2E_GAME_PID is the command's own process.
e2e_launch() {
    local folder=$1 input=$2
    shift 2
    rm -f "$E2E_WORK/game.pid" "$E2E_WORK/game.status"
    (
        cd "$folder" || exit 1
        if [ -n "$input" ]; then
            "$@" <<<"$input" >"$E2E_WORK/game.out" 2>"$E2E_WORK/game.err" &
        else
            "$@" </dev/null >"$E2E_WORK/game.out" 2>"$E2E_WORK/game.err" &
        fi
        echo $! >"$E2E_WORK/game.pid"
        set +e
        wait $!
        echo $? >"$E2E_WORK/game.status"
    ) &
    E2E_LAUNCHER_PID=$!
    local _
    for _ in $(seq 1 $((E2E_STEP_TIMEOUT * 10))); do
        [ -s "$E2E_WORK/game.pid" ] && break
        sleep 0.1
    done
    [ -s "$E2E_WORK/game.pid" ] || fail "could not start $1"
    E2E_GAME_PID=$(cat "$E2E_WORK/game.pid")
    E2E_STATUS=""
}

# e2e_start_game FOLDER GAME [NAME=VALUE...]: the game started as a player starts it, answering
# "n" (no full screen) to its console question, with silent sound and Mesa's software renderer;
# the NAME=VALUEs are added to its environment.
e2e_start_game() {
    local folder=$1 game=$2
    shift 2
    e2e_launch "$folder" n env LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy "$@" "$game"
}

# e2e_game_ended: true once the last launched command has ended (its status is in game.status).
e2e_game_ended() { [ -f "$E2E_WORK/game.status" ]; }

# e2e_game_running: true while the last launched command runs.
e2e_game_running() { [ -n "$E2E_GAME_PID" ] && ! e2e_game_ended; }

# e2e_wait_for_window NAME SECONDS: waits for a window of that name; sets E2E_WINDOW.
e2e_wait_for_window() {
    local name=$1 seconds=$2 _
    E2E_WINDOW=""
    for _ in $(seq 1 $((seconds * 10))); do
        E2E_WINDOW=$(xdotool search --name "$name" 2>/dev/null | head -n 1 || true)
        [ -n "$E2E_WINDOW" ] && return 0
        e2e_game_ended && fail "the game ended before opening its window (status $(cat "$E2E_WORK/game.status"))"
        sleep 0.1
    done
    fail "no window named $name appeared"
}

# e2e_wait_for_frames SECONDS: waits until the caption shows the frame rate, which the main loop
# writes after every frame: loading is over. False if it never does.
e2e_wait_for_frames() {
    local _
    for _ in $(seq 1 $(($1 * 10))); do
        case "$(xdotool getwindowname "$E2E_WINDOW" 2>/dev/null)" in *FPS:*) return 0 ;; esac
        sleep 0.1
    done
    return 1
}

# e2e_wait_for_exit [SECONDS]: waits for the last launched command to end (with no SECONDS, as
# long as it takes); sets E2E_STATUS. False if it is still running after SECONDS.
e2e_wait_for_exit() {
    if [ $# -eq 0 ]; then
        wait "$E2E_LAUNCHER_PID" 2>/dev/null || true
    else
        local _
        for _ in $(seq 1 $(($1 * 4))); do
            e2e_game_ended && break
            sleep 0.25
        done
    fi
    e2e_game_ended || return 1
    E2E_STATUS=$(cat "$E2E_WORK/game.status")
    E2E_GAME_PID=""
}

# e2e_stop_game: ends the last launched command with SIGTERM.
e2e_stop_game() {
    [ -n "$E2E_GAME_PID" ] && kill "$E2E_GAME_PID" 2>/dev/null || true
    [ -n "$E2E_LAUNCHER_PID" ] && wait "$E2E_LAUNCHER_PID" 2>/dev/null || true
    E2E_GAME_PID=""
    E2E_LAUNCHER_PID=""
}

# Keys go one of two ways. e2e_keys_to_window: addressed to the game window. e2e_keys_follow_pointer:
# through XTEST to where the keyboard is, which without a window manager follows the pointer, so the
# pointer is put on the window.
e2e_keys_to_window() { E2E_KEY_ARGS=(--window "$E2E_WINDOW"); }
e2e_keys_follow_pointer() {
    E2E_KEY_ARGS=()
    xdotool mousemove --window "$E2E_WINDOW" 320 240
}

e2e_key_down() { xdotool keydown ${E2E_KEY_ARGS[@]+"${E2E_KEY_ARGS[@]}"} "$1" 2>/dev/null; }
e2e_key_up() { xdotool keyup ${E2E_KEY_ARGS[@]+"${E2E_KEY_ARGS[@]}"} "$1" 2>/dev/null; }

# e2e_hold_time: seconds a press is held: E2E_KEY_HOLD, or longer when the caption's frame rate says
# that would not span two frames (a key pressed and let go within one frame is never seen), kept
# under the X server's auto-repeat delay.
e2e_hold_time() {
    local fps
    fps=$(xdotool getwindowname "$E2E_WINDOW" 2>/dev/null | sed -n 's/.*FPS: *\([0-9][0-9]*\).*/\1/p')
    awk -v hold="$E2E_KEY_HOLD" -v fps="${fps:-0}" 'BEGIN {
        need = fps > 0 ? 2.5 / fps : 0.5
        if (need > 0.5) need = 0.5
        print (hold > need ? hold : need) }'
}

# e2e_press KEY: down, held for e2e_hold_time seconds, up.
e2e_press() {
    e2e_key_down "$1"
    sleep "$(e2e_hold_time)"
    # Quit closes the window while the key is still down.
    e2e_key_up "$1" || true
}

# e2e_give_up_as_a: in flight, Escape gives the game up; at its game over the name "a" is typed
# (the highlight starts on it) and OK chosen, so the game is saved and its replay written.
e2e_give_up_as_a() {
    e2e_press Escape # the ship goes down; the game over follows
    sleep 5
    e2e_press x      # "a" for a name
    sleep 0.3
    e2e_press Up     # to OK
    sleep 0.3
    e2e_press Left
    sleep 0.3
    e2e_press x
}

# e2e_quit_from_menu SECONDS: in the menu, once it has faded in, the highlight goes to Quit and
# Quit is chosen; waits up to SECONDS for the game to end (sets E2E_STATUS): the way out a player
# takes, so the exit status and the save files written on the way are the real ones.
e2e_quit_from_menu() {
    e2e_keys_follow_pointer
    sleep 3
    e2e_press Down   # Settings
    sleep 0.5
    e2e_press Right  # Quit
    sleep 0.5
    e2e_press x
    e2e_wait_for_exit "$1"
}
