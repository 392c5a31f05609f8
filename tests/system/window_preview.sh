#!/bin/sh
# window_preview.sh -- the texture preview in a real window under Xvfb: the X display's
# content, sampled at each screen pixel's centre, is the recorded frame; the window keeps
# --scale's size from the prompt to the graphics (N·200 high with square pixels); and an
# 800 × 600 banked mode of the toolkit shows at its own size, pixel for pixel.
#   window_preview.sh Y3D_DEMO ASSETS_DIR Y3D_TOOLKIT EXAMPLES_DIR
set -eu
demo=$1
assets=$2
toolkit=$3
examples=$4
for tool in xdotool xwininfo import convert compare identify; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
pid="" display_pid=""
trap 'kill $pid $display_pid 2>/dev/null || true; rm -rf "$work"' EXIT
trap 'exit 1' INT TERM

. "$(dirname "$0")/lib.sh"
own_display "$work"
need() {  # need SECONDS COMMAND...: wait for COMMAND, or fail
    wait_for "$@" || {
        shift
        echo "timed out: $*"
        kill -0 $pid 2>/dev/null || echo "the program has ended"
        cat "$work/err" "$work/kit.out" 2>/dev/null || true
        dump_stacks $pid
        exit 1
    }
}
# window_matches FRAME W H: the window is W × H and, sampled at the centre of each screen
# pixel, shows the recorded FRAME exactly; leaves the window's id in $win, or the reason
# it does not in $work/why.
window_matches() {
    win=$(viewable_window '^y3d') || { echo "no window" >"$work/why"; return 1; }
    eval "$(xdotool getwindowgeometry --shell "$win")" || return 1
    [ "$WIDTH" -eq "$2" ] && [ "$HEIGHT" -eq "$3" ] ||
        { echo "window is ${WIDTH}x$HEIGHT, not $2x$3" >"$work/why"; return 1; }
    import -window root -crop "${WIDTH}x$HEIGHT+$X+$Y" +repage "$work/window.png" || return 1
    convert "$work/window.png" -sample "$(identify -format '%wx%h' "$1")!" \
        -type TrueColor "PNG24:$work/sampled.png" || return 1
    convert "$1" -type TrueColor "PNG24:$work/frame.png" || return 1
    differ=$(compare -metric AE "$work/sampled.png" "$work/frame.png" null: 2>&1 || true)
    [ "$differ" = "0" ] || { echo "$differ pixels differ from $1" >"$work/why"; return 1; }
}
# window_shows FRAME W H: the same, waited for; the first present follows the poll that
# recorded the frame.
window_shows() {
    wait_for 60 window_matches "$@" ||
        { echo "timed out: $(cat "$work/why")"; dump_stacks $pid; exit 1; }
}

# The prompt shows in the window and reads its keys; so does the preview.
ASAN_OPTIONS=detect_leaks=0 "$demo" --video sdl --scale 2 --record "$work/rec" \
    --dir "$assets" </dev/null >"$work/out" 2>"$work/err" &
pid=$!
need 60 viewable_window '^y3d'
need 60 grep -q "Pressione T" "$work/out"
win=$(viewable_window '^y3d')
size_is() {
    eval "$(xdotool getwindowgeometry --shell "$1")" && [ "${WIDTH}x$HEIGHT" = "$2" ]
}
need 30 size_is "$win" 640x480
xdotool key --window "$win" t

need 60 test -f "$work/rec/000001.png"
# Each screen pixel covers 2 × 2.4 window pixels; the centre of each block is that pixel.
window_shows "$work/rec/000001.png" 640 480

# A key in the window closes the preview; closing the window is Esc.
xdotool windowfocus --sync "$win" key space 2>/dev/null || xdotool key --window "$win" space
i=0
while kill -0 $pid 2>/dev/null; do
    i=$((i + 1))
    [ $i -le 300 ] || { echo "the program did not end"; dump_stacks $pid; exit 1; }
    w2=$(viewable_window '^y3d' || true)
    [ -n "$w2" ] && xdotool windowfocus "$w2" key Escape 2>/dev/null || true
    sleep 0.2
done
wait $pid && status=0 || status=$?
release_keys Escape
[ $status -eq 0 ] || { echo "exit status $status"; cat "$work/err"; exit 1; }
grep -q "Obrigado por assistir!" "$work/out" || { echo "no credits"; exit 1; }
echo "window shows the recorded frame"

# Square pixels: N·320 × N·200, the text stage included.
ASAN_OPTIONS=detect_leaks=0 "$demo" --video sdl --scale 2 --aspect square --dir "$assets" \
    </dev/null >"$work/out" 2>"$work/err" &
pid=$!
need 60 grep -q "Pressione T" "$work/out"
need 60 viewable_window '^y3d'
need 30 size_is "$(viewable_window '^y3d')" 640x400
kill $pid
wait $pid 2>/dev/null || true

# The banked drawing ends with a wait for a key, in the window.
ASAN_OPTIONS=detect_leaks=0 "$toolkit" --video sdl --record "$work/kit" \
    "$examples/banked.txt" </dev/null >"$work/kit.out" 2>&1 &
pid=$!
need 60 test -f "$work/kit/000001.png"
window_shows "$work/kit/000001.png" 800 600
xdotool windowfocus --sync "$win" key space 2>/dev/null || xdotool key --window "$win" space
wait_for 60 sh -c "! kill -0 $pid" ||
    { echo "the toolkit did not end"; dump_stacks $pid; exit 1; }
wait $pid || { echo "toolkit failed"; cat "$work/kit.out"; exit 1; }
echo "an extended mode shows at its own size"
