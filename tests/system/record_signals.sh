#!/bin/sh
# record_signals.sh DEMO ASSETS -- Ctrl+C (SIGINT), SIGTERM and SIGHUP (the terminal gone)
# during a recording: the program ends with 128 + the signal, the GIF recorded so far is
# whole (it decodes, and ends in its trailer) under its own name, so is the key log, and no
# temporary .part file stays; the same for a recording of PNG frames, and while the program
# waits for a key.
set -eu
demo=$(realpath "$1") assets=$(realpath "$2")

. "$(dirname "$0")/lib.sh"
need_tools gifsicle
work_folder
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

size_of() { stat -c %s "$1" 2>/dev/null || echo 0; }
# The recorder's temporary file beside FILE, once it holds more than BYTES.
part_over() {  # part_over FOLDER BYTES
    for f in "$1"/.*.part; do
        [ -e "$f" ] && [ "$(size_of "$f")" -gt "$2" ] && return 0
    done
    return 1
}
no_part_left() {
    leftover=$(find "$1" -name '*.part' | head -n 1)
    [ -z "$leftover" ] || fail "$2: temporary file left: $leftover"
}
signal_number() { case $1 in INT) echo 2 ;; TERM) echo 15 ;; HUP) echo 1 ;; esac; }
# A non-interactive shell starts background programs with SIGINT ignored: give it back.
start() {  # start NAME COMMAND...: in the background, input from $input; its pid in $pid
    name=$1; shift
    env --default-signal=INT "$@" <"${input:-/dev/null}" >"$work/$name.out" \
        2>"$work/$name.err" &
    pid=$!
    pids="$pids $pid"
}
ended_by() {  # ended_by NAME SIGNAL
    set +e
    wait "$pid"
    status=$?
    set -e
    want=$((128 + $(signal_number "$2")))
    [ "$status" = "$want" ] || fail "$1: exit status $status, not $want: $(cat "$work/$1.err")"
}
whole_gif() {  # whole_gif NAME FILE
    [ -f "$2" ] || fail "$1: no $2: $(ls -a "$(dirname "$2")")"
    gifsicle -o /dev/null "$2" 2>"$work/$1.gifsicle" || fail "$1: $(cat "$work/$1.gifsicle")"
    [ ! -s "$work/$1.gifsicle" ] || fail "$1: $(cat "$work/$1.gifsicle")"
    [ "$(tail -c 1 "$2" | od -An -tx1 | tr -d ' ')" = 3b ] || fail "$1: no GIF trailer"
    frames=$(gifsicle --info "$2" | sed -n 's/.* \([0-9]*\) images*$/\1/p')
    [ "${frames:-0}" -ge 1 ] || fail "$1: no frame in the GIF"
}

# 1. Each signal in the frame loop, paced at 70 polls a second, once frames are written.
for sig in INT TERM HUP; do
    name="gif_$sig"
    mkdir "$work/$name"
    start "$name" "$demo" --video none --fps 70 --dir "$assets" --keys 'x ~100000' \
        --record "$work/$name/clip.gif" --record-keys "$work/$name/keys.txt"
    wait_for 60 part_over "$work/$name" 5000 || fail "$name: no frames recorded"
    kill -s "$sig" "$pid"
    ended_by "$name" "$sig"
    whole_gif "$name" "$work/$name/clip.gif"
    grep -q '^x' "$work/$name/keys.txt" || fail "$name: no key log: $(ls -a "$work/$name")"
    no_part_left "$work/$name" "$name"
    echo "$name: a whole GIF of $frames frames"
done

# 2. While the texture preview waits for a key (getch), keys from standard input that stays
# open: the wait ends at once, with the preview's frame in the clip.
name=gif_wait
mkdir "$work/$name"
mkfifo "$work/keys"
exec 3<>"$work/keys"
input="$work/keys"
start "$name" "$demo" --video none --dir "$assets" --record "$work/$name/clip.gif"
input=""
wait_for 20 grep -q "Pressione T" "$work/$name.out" || fail "$name: no prompt"
printf t >&3
wait_for 20 part_over "$work/$name" 800 || fail "$name: no preview recorded"
kill -s TERM "$pid"
ended_by "$name" TERM
exec 3>&-
whole_gif "$name" "$work/$name/clip.gif"
no_part_left "$work/$name" "$name"
echo "$name: a whole GIF of $frames frames"

# 3. PNG frames: each one whole, numbered without a gap, none half-written.
name=png_TERM
start "$name" "$demo" --video none --fps 70 --dir "$assets" --keys 'x ~100000' \
    --record "$work/$name"
wait_for 60 test -e "$work/$name/000005.png" || fail "$name: no frames recorded"
kill -s TERM "$pid"
ended_by "$name" TERM
no_part_left "$work/$name" "$name"
count=$(find "$work/$name" -name '*.png' | wc -l)
[ -f "$work/$name/$(printf '%06d' "$count").png" ] || fail "$name: numbered with a gap"
for f in "$work/$name"/*.png; do
    identify "$f" >/dev/null 2>&1 || fail "$name: $f is not a whole PNG"
done
echo "$name: $count whole PNGs"
# 4. The terminal gone: the terminal view recording in a tmux pane that is killed (the pane's
# programs get SIGHUP, and the terminal fails every read and write after).
if command -v tmux >/dev/null 2>&1; then
    name=gif_gone
    mkdir "$work/$name"
    socket="y3d-gone-$$"
    tm() { tmux -L "$socket" -f /dev/null "$@"; }
    trap 'tm kill-server 2>/dev/null || true; for p in $pids; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT
    tm new-session -d -s "$name" -x 80 -y 24 "exec env -u DISPLAY -u WAYLAND_DISPLAY $demo \
        --video term --dir $assets --keys 'x ~100000' --record $work/$name/clip.gif"
    pid=$(tm display -p -t "$name" '#{pane_pid}')
    wait_for 60 part_over "$work/$name" 5000 || fail "$name: no frames recorded"
    tm kill-session -t "$name"
    wait_for 20 sh -c "! kill -0 $pid" || fail "$name: the program did not end"
    whole_gif "$name" "$work/$name/clip.gif"
    no_part_left "$work/$name" "$name"
    echo "$name: a whole GIF of $frames frames"
else
    echo "gif_gone: skipped, tmux is not installed"
fi
echo "record signals: ok"
