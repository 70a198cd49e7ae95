# The play checks' own pieces on top of the common session: screenshots of the game window,
# brightness of screen regions and a list of checks reported together at the end.
# Sourced by play_e2e.sh, skybox_e2e.sh and stage_end_e2e.sh after tests/support/e2e_session.sh.

# play_session_begin SHOTS_DIR: a scratch folder and a private X server (10 s to start).
play_session_begin() {
    e2e_begin "$1"
    e2e_start_x 10
}

# shot NAME: the game window as E2E_SHOTS/NAME.png
shot() {
    import -window "$E2E_WINDOW" "$E2E_SHOTS/$1.png" 2>/dev/null || fail "screenshot $1"
}

# mean NAME W H X Y: mean brightness 0..1 of a region
mean() {
    convert "$E2E_SHOTS/$1.png" -crop "$2x$3+$4+$5" +repage -colorspace Gray -format "%[fx:mean]" info:
}

# max_of NAME W H X Y: brightest value 0..1 in a region
max_of() {
    convert "$E2E_SHOTS/$1.png" -crop "$2x$3+$4+$5" +repage -colorspace Gray -format "%[fx:maxima]" info:
}

# count NAME W H X Y EXPR: number of pixels of a region for which the fx expression holds
count() {
    convert "$E2E_SHOTS/$1.png" -crop "$2x$3+$4+$5" +repage -fx "$6" -colorspace Gray -format "%[fx:round(mean*w*h)]" info:
}
RED='r>0.55 && g<0.35 && b<0.35'
PURPLE='b>0.5 && g<0.45 && r>0.3 && b>g+0.15'
FLAME='b>g+0.12 && r>g+0.05 && b>0.2'   # the purple flame's hue, at any brightness of its particles

# difference A B: root mean square difference 0..1 of two whole screenshots
difference() {
    compare -metric RMSE "$E2E_SHOTS/$1.png" "$E2E_SHOTS/$2.png" null: 2>&1 | sed 's/.*(\(.*\)).*/\1/'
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

# checks_done MESSAGE: fails with the list of failed checks, or says MESSAGE.
checks_done() {
    if [ -n "$FAILURES" ]; then
        printf "failed checks:$FAILURES\n" >&2
        fail "not everything on screen was as it must be"
    fi
    echo "$1"
}

above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }
