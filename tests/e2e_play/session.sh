# Shared pieces of the on-screen play checks: a private X server, the game in a scratch folder,
# keys through XTEST, screenshots of the game window and brightness of screen regions.
# Sourced by play_e2e.sh; expects GAME_DIR and SHOTS_DIR.

WORK_DIR=$(mktemp -d "${TMPDIR:-/tmp}/velmor-e2e-XXXXXX")
XVFB_PID=""
GAME_PID=""

cleanup() {
    [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$WORK_DIR"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

start_x() {
    exec 3>"$WORK_DIR/display"
    Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp >"$WORK_DIR/xvfb.log" 2>&1 &
    XVFB_PID=$!
    exec 3>&-
    for _ in $(seq 100); do
        [ -s "$WORK_DIR/display" ] && break
        sleep 0.1
    done
    [ -s "$WORK_DIR/display" ] || fail "Xvfb did not start"
    export DISPLAY=":$(head -n1 "$WORK_DIR/display")"
}

# The game runs in its own folder, so its save files never touch the build.
start_game() {
    ln -s "$GAME_DIR/resources" "$WORK_DIR/resources"
    ln -s "$GAME_DIR/levels" "$WORK_DIR/levels"
    # "n": no full screen. The subshell becomes the game, so GAME_PID is the game itself.
    (cd "$WORK_DIR" && SDL_AUDIODRIVER=dummy exec "$GAME_DIR/velmor-corvane" <<<"n" >"$WORK_DIR/game.log" 2>&1) &
    GAME_PID=$!
    WINDOW=""
    for _ in $(seq 100); do
        WINDOW=$(xdotool search --name "Velmor Corvane" 2>/dev/null | head -n1)
        [ -n "$WINDOW" ] && break
        sleep 0.1
    done
    [ -n "$WINDOW" ] || fail "no game window"
    # The main loop writes the frame rate into the caption after every frame: loading is over.
    for _ in $(seq 300); do
        case "$(xdotool getwindowname "$WINDOW" 2>/dev/null)" in *FPS:*) break ;; esac
        sleep 0.1
    done
    # Without a window manager the keyboard follows the pointer.
    xdotool mousemove --window "$WINDOW" 320 240
}

game_running() { kill -0 "$GAME_PID" 2>/dev/null; }

key_down() { xdotool keydown "$@"; }
key_up() { xdotool keyup "$@"; }
tap() {
    xdotool keydown "$1"
    sleep 0.15
    xdotool keyup "$1"
}

# shot NAME: the game window as SHOTS_DIR/NAME.png
shot() {
    import -window "$WINDOW" "$SHOTS_DIR/$1.png" 2>/dev/null || fail "screenshot $1"
}

# mean NAME W H X Y: mean brightness 0..1 of a region
mean() {
    convert "$SHOTS_DIR/$1.png" -crop "$2x$3+$4+$5" +repage -colorspace Gray -format "%[fx:mean]" info:
}

# max_of NAME W H X Y: brightest value 0..1 in a region
max_of() {
    convert "$SHOTS_DIR/$1.png" -crop "$2x$3+$4+$5" +repage -colorspace Gray -format "%[fx:maxima]" info:
}

# count NAME W H X Y EXPR: number of pixels of a region for which the fx expression holds
count() {
    convert "$SHOTS_DIR/$1.png" -crop "$2x$3+$4+$5" +repage -fx "$6" -colorspace Gray -format "%[fx:round(mean*w*h)]" info:
}
RED='r>0.55 && g<0.35 && b<0.35'
PURPLE='b>0.5 && g<0.45 && r>0.3 && b>g+0.15'

# difference A B: root mean square difference 0..1 of two whole screenshots
difference() {
    compare -metric RMSE "$SHOTS_DIR/$1.png" "$SHOTS_DIR/$2.png" null: 2>&1 | sed 's/.*(\(.*\)).*/\1/'
}

# check TEXT CONDITION [MEASURE]: evaluates the condition; on failure the measure is shown too.
check() {
    if eval "$2"; then
        echo "ok: $1"
    else
        FAILURES="$FAILURES\n  $1"
        echo "FAILED: $1${3:+ (measured: $(eval "$3"))}"
    fi
}
FAILURES=""

above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }
