#!/bin/bash
# The game installed into a scratch root and started through its launcher, as from the desktop
# menu: the window opens, the save files land in the player's own game folder and nowhere else, a
# game played there leaves a replay the installed velmor-replay verifies, and the launcher
# explains what is wrong when the data is missing, the folder cannot be made or there is no replay.
# Also checks the shipped desktop entry and AppStream metadata.
# Usage: install_e2e.sh BUILD_DIR SHOTS_DIR
set -u
BUILD=$(cd "$1" && pwd)
. "$(dirname "$0")/../support/e2e_session.sh"
e2e_need_tools Xvfb xdotool import convert desktop-file-validate appstreamcli curl
e2e_begin "$2"
e2e_start_x 10

ROOT=$E2E_WORK/root
DESTDIR=$ROOT cmake --install "$BUILD" --prefix /usr >"$E2E_WORK/install.log" 2>&1 || {
    cat "$E2E_WORK/install.log" >&2
    fail "cmake --install failed"
}
LAUNCHER=$ROOT/usr/bin/velmor-corvane
for f in usr/bin/velmor-corvane usr/libexec/velmor-corvane/velmor-corvane usr/libexec/velmor-corvane/velmor-replay \
    usr/bin/velmor-scored \
    usr/share/velmor-corvane/resources/corvane_logo.jpg usr/share/velmor-corvane/levels/level5 \
    usr/share/applications/org.velmorcorvane.Corvane.desktop usr/share/metainfo/org.velmorcorvane.Corvane.metainfo.xml \
    usr/share/icons/hicolor/48x48/apps/velmor-corvane.png usr/share/icons/hicolor/256x256/apps/velmor-corvane.png \
    usr/share/man/man6/velmor-corvane.6.gz usr/share/man/man8/velmor-scored.8.gz \
    usr/lib/systemd/system/velmor-scored.service usr/share/doc/velmor-corvane/copyright; do
    [ -e "$ROOT/$f" ] || fail "not installed: /$f"
done
# Installed under another prefix than the build's, the unit still starts the service installed.
grep -q '^ExecStart=/usr/bin/velmor-scored ' "$ROOT/usr/lib/systemd/system/velmor-scored.service" ||
    fail "the service unit does not start /usr/bin/velmor-scored: $(grep ExecStart "$ROOT/usr/lib/systemd/system/velmor-scored.service")"

desktop-file-validate "$ROOT/usr/share/applications/org.velmorcorvane.Corvane.desktop" || fail "the desktop entry is not valid"
appstreamcli validate --no-net "$ROOT/usr/share/metainfo/org.velmorcorvane.Corvane.metainfo.xml" >"$E2E_WORK/appstream.log" 2>&1 || {
    cat "$E2E_WORK/appstream.log" >&2
    fail "the AppStream metadata is not valid"
}

"$LAUNCHER" --version | grep -qx "velmor-corvane [0-9.]*" || fail "--version"
"$LAUNCHER" --help | grep -q "Usage: velmor-corvane" || fail "--help"
"$LAUNCHER" --help | grep -q -- "--replay" || fail "--help does not tell of --replay"

# Started from some other folder with a scratch home, as a desktop starts it.
HOME_DIR=$E2E_WORK/home
ELSEWHERE=$E2E_WORK/elsewhere
mkdir -p "$HOME_DIR" "$ELSEWHERE"
e2e_launch "$ELSEWHERE" "" env -u XDG_DATA_HOME HOME="$HOME_DIR" LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy "$LAUNCHER"
e2e_wait_for_window "Velmor Corvane" 20
e2e_wait_for_frames 30 || fail "the installed game drew no frames"
e2e_quit_from_menu 30 || fail "the installed game did not end after Quit"
[ "$E2E_STATUS" = 0 ] || fail "the installed game ended with status $E2E_STATUS"

FOLDER=$HOME_DIR/.local/share/velmor-corvane
for name in settings pname stats scores; do
    [ -f "$FOLDER/$name" ] || fail "no $name in the player's folder $FOLDER"
done
for name in resources levels; do
    [ "$(readlink "$FOLDER/$name")" = "$ROOT/usr/share/velmor-corvane/$name" ] || fail "$FOLDER/$name is not a link to the installed data"
done
stray=$(find "$E2E_WORK" \( -name settings -o -name pname -o -name stats -o -name scores \) -type f -not -path "$FOLDER/*")
[ -z "$stray" ] || fail "save files outside the player's folder: $stray"
echo "ok: the installed game ran from $FOLDER and kept its save files there only"

# A game given up at once and its name entered, submitted to the installed score service: the
# replay the game uploads is verified by the service with its default tool, the installed one,
# and the replay kept in the player's folder by that tool run by hand from a folder without data.
: "${VELMOR_SUBMISSION_KEY:?the submission key of the build is needed in the environment}"
scored_pid=""
e2e_on_exit '[ -z "$scored_pid" ] || kill "$scored_pid" 2>/dev/null'
e2e_show_on_failure "velmor-scored stderr" "$E2E_WORK/scored.err"
(cd "$ELSEWHERE" && exec "$ROOT/usr/bin/velmor-scored" --listen 127.0.0.1:0 --admin-listen 127.0.0.1:0 \
    --db "$E2E_WORK/scores.sqlite3") >"$E2E_WORK/scored.out" 2>"$E2E_WORK/scored.err" &
scored_pid=$!
port="" admin=""
for _ in $(seq 1 $((E2E_STEP_TIMEOUT * 10))); do
    port=$(sed -n 's/^velmor-scored listening on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$E2E_WORK/scored.out")
    admin=$(sed -n 's/^velmor-scored admin listening on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$E2E_WORK/scored.out")
    [ -n "$port" ] && [ -n "$admin" ] && break
    kill -0 "$scored_pid" 2>/dev/null || fail "the installed velmor-scored did not start"
    sleep 0.1
done
[ -n "$port" ] && [ -n "$admin" ] || fail "the installed velmor-scored did not say where it listens"

e2e_launch "$ELSEWHERE" "" env -u XDG_DATA_HOME HOME="$HOME_DIR" LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy \
    "$LAUNCHER" --score-service "127.0.0.1:$port"
e2e_wait_for_window "Velmor Corvane" 20
e2e_wait_for_frames 30 || fail "the installed game drew no frames"
e2e_keys_follow_pointer
sleep 2.6        # the menu fades in
e2e_press x      # start a game
sleep 4.8        # the menu fades out, the stage fades in
e2e_give_up_as_a
REPLAY=$FOLDER/replays/last.vcreplay
for _ in $(seq 1 100); do
    [ -s "$REPLAY" ] && break
    sleep 0.2
done
[ -s "$REPLAY" ] || fail "the installed game wrote no replay after its game over"
e2e_quit_from_menu 30 || fail "the installed game did not end after Quit"
(cd "$ELSEWHERE" && "$ROOT/usr/libexec/velmor-corvane/velmor-replay" --verify - <"$REPLAY") >"$E2E_WORK/verify.txt" 2>&1 ||
    fail "the installed velmor-replay did not verify the game's replay: $(cat "$E2E_WORK/verify.txt")"
grep -qx "verdict verified" "$E2E_WORK/verify.txt" || fail "no verified verdict: $(cat "$E2E_WORK/verify.txt")"
verdicts() { curl -sS --max-time 20 -H "X-Velmor-Admin: 1" "http://127.0.0.1:$admin/replays" | cut -f4; }
for _ in $(seq 1 $((E2E_STEP_TIMEOUT * 5))); do
    case "$(verdicts)" in "" | queued) sleep 0.2 ;; *) break ;; esac
done
[ "$(verdicts)" = verified ] || fail "the installed service's check of the uploaded replay: '$(verdicts)'"
echo "ok: the installed velmor-replay verified the installed game's replay, by hand and for the service"

# Watched again through the launcher: the replay plays to its end, says so and the window closes
# by itself.
e2e_launch "$ELSEWHERE" "" env -u XDG_DATA_HOME HOME="$HOME_DIR" LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy \
    "$LAUNCHER" --replay last
e2e_wait_for_window "Velmor Corvane" 20
e2e_wait_for_exit 120 || fail "velmor-corvane --replay last did not close by itself at the replay's end"
[ "$E2E_STATUS" = 0 ] || fail "velmor-corvane --replay last ended with status $E2E_STATUS"
echo "ok: velmor-corvane --replay last plays the game to its end and closes"

# XDG_DATA_HOME is honoured.
e2e_launch "$ELSEWHERE" "" env HOME="$HOME_DIR" XDG_DATA_HOME="$E2E_WORK/xdg" LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy "$LAUNCHER"
e2e_wait_for_window "Velmor Corvane" 20
e2e_wait_for_frames 30 || fail "no frames with XDG_DATA_HOME set"
e2e_quit_from_menu 30 || fail "the game did not end after Quit"
[ -f "$E2E_WORK/xdg/velmor-corvane/settings" ] || fail "XDG_DATA_HOME was not used"
echo "ok: XDG_DATA_HOME holds the game folder when set"

# launcher_fails NAME STATUS MESSAGE COMMAND...: the command ends with STATUS and says MESSAGE.
launcher_fails() {
    local name=$1 status=$2 message=$3 got=0
    shift 3
    "$@" </dev/null >"$E2E_WORK/fail.out" 2>"$E2E_WORK/fail.err" || got=$?
    [ "$got" = "$status" ] || fail "$name: status $got, not $status"
    grep -q "$message" "$E2E_WORK/fail.err" || fail "$name: no '$message' on stderr: $(cat "$E2E_WORK/fail.err")"
    echo "ok: $name: $(cat "$E2E_WORK/fail.err")"
}
mkdir -p "$E2E_WORK/bare/bin"
cp "$LAUNCHER" "$E2E_WORK/bare/bin/velmor-corvane"
launcher_fails "data missing" 1 "data is missing" env HOME="$HOME_DIR" "$E2E_WORK/bare/bin/velmor-corvane"
: >"$E2E_WORK/a-file"
launcher_fails "folder cannot be made" 1 "cannot make the game folder" \
    env HOME="$HOME_DIR" XDG_DATA_HOME="$E2E_WORK/a-file/data" "$LAUNCHER"
mkdir -p "$E2E_WORK/blocked/velmor-corvane/resources"
launcher_fails "data link in the way" 1 "is in the way" env HOME="$HOME_DIR" XDG_DATA_HOME="$E2E_WORK/blocked" "$LAUNCHER"
launcher_fails "unknown option" 2 "unknown option" "$LAUNCHER" --fullscreen
for address in "bad host:80" "nohost" "h:" ":80" "h:8x" ; do
    launcher_fails "--score-service '$address'" 2 "wants HOST:PORT" "$LAUNCHER" --score-service "$address"
done
launcher_fails "--score-service without its address" 2 "wants HOST:PORT" "$LAUNCHER" --score-service
launcher_fails "no replay yet" 1 "no last game to watch" \
    env HOME="$HOME_DIR" XDG_DATA_HOME="$E2E_WORK/new-player" "$LAUNCHER" --replay last
launcher_fails "no such replay file" 1 "no such replay" env HOME="$HOME_DIR" "$LAUNCHER" --replay missing.vcreplay

echo "PASS: installed layout, launcher, save-file folder, replays, desktop entry and metadata"
