#!/bin/sh
# window_text.sh DEMO ASSETS TEXTSHOT -- the text stages in a real window under Xvfb, started
# as from a desktop (standard input closed): the report and the prompt show in the window as
# the text screen that y3d-textshot renders from the program's own output, filling the same
# 4:3 picture as the graphics, pixel for pixel as picture.h scales it, the prompt's words
# among them; keys typed in the window answer; the credits stay until a key. A rejected
# scene's message stays too, and the window closes by itself.
set -eu
demo=$(realpath "$1") assets=$(realpath "$2") textshot=$(realpath "$3")
# The window as the last comparison saw it is left here, for a person to look at.
shots=$(dirname "$demo")/test-output

. "$(dirname "$0")/lib.sh"
need_tools Xvfb xdotool xwininfo import convert compare
no_leak_check
work_folder

fail() {
    echo "FAIL: $*" >&2
    dump_stacks ${demo_pid:-}
    cat "$work/compare.txt" "$work/err.txt" >&2 2>/dev/null || true
    mkdir -p "$shots" &&
        convert "$work/window.ppm" "$shots/window-text-failed.png" 2>/dev/null || true
    exit 1
}
own_display "$work"
pids="$display_pid"
window_of() { viewable_window '^y3d-demo'; }
has_window() { [ -n "$(window_of)" ]; }

# expect NAME BYTES: both halves of the cursor's blink, as y3d-textshot draws BYTES in a
# 960 x 720 view.
expect() {
    "$textshot" --view 960x720 "$work/$1-off.ppm" <"$2" &&
        "$textshot" --view 960x720 --cursor "$work/$1-on.ppm" <"$2"
}
# differ A B [GEOMETRY]: how many pixels of A differ from B (both cut to GEOMETRY); both are
# true-colour PPMs, which compare takes as they are.
differ() {
    if [ -n "${3:-}" ]; then
        convert "$1" -crop "$3" +repage "$work/a.ppm" &&
            convert "$2" -crop "$3" +repage "$work/b.ppm" &&
            compare -metric AE "$work/a.ppm" "$work/b.ppm" null: 2>&1 || true
    else
        compare -metric AE "$1" "$2" null: 2>&1 || true
    fi
}
# window_shows NAME: the window, at 960 x 720, is NAME in one of its blink halves: the
# 720 x 400 text screen filling the window, as the graphics do (1440 x 800, smoothed down).
# Kept quick (no PNG, one comparison when it matches), as the credits stay five seconds.
window_shows() {
    import -window "$w" "$work/window.ppm" 2>/dev/null || return 1
    off=$(differ "$work/window.ppm" "$work/$1-off.ppm")
    on=-
    [ "$off" = 0 ] || on=$(differ "$work/window.ppm" "$work/$1-on.ppm")
    echo "$1: $off pixels differ (cursor hidden), $on (cursor shown)" >>"$work/compare.txt"
    [ "$off" = 0 ] || [ "$on" = 0 ]
}

(cd "$work" && exec "$demo" --video sdl --console dos --dir "$assets") \
    </dev/null >"$work/out.bin" 2>"$work/err.txt" &
demo_pid=$!
pids="$pids $demo_pid"

# 1. The report and the prompt, in the window, which opens at the first text. Keys go to it
# once the X server reports it viewable.
wait_for 60 grep -q "qualquer tecla" "$work/out.bin" || fail "no prompt on standard output"
wait_for 30 has_window || fail "no window"
w=$(window_of)
eval "$(xdotool getwindowgeometry --shell "$w")"
[ "${WIDTH}x$HEIGHT" = 960x720 ] || fail "window is ${WIDTH}x$HEIGHT, not 960x720"
cp "$work/out.bin" "$work/report.bin"
expect report "$work/report.bin" || fail "y3d-textshot failed"
wait_for 30 window_shows report || fail "the window does not show the report and the prompt"
mkdir -p "$shots" && convert "$work/window.ppm" "$shots/window-prompt.png"

# The prompt's words, read off the window: its row against the words alone on that row. A
# text row is 28.8 window rows; the band leaves out the rows that blend with the rows
# around it, and the cell after the 64 characters (the cursor's).
row=$(($(grep -c '' "$work/report.bin") - 1))
{
    i=0
    while [ "$i" -lt "$row" ]; do printf '\r\n'; i=$((i + 1)); done
    printf 'Pressione T para ver as texturas, ou qualquer tecla para come\207ar'
} >"$work/words.bin"
"$textshot" --view 960x720 "$work/words.ppm" <"$work/words.bin" || fail "y3d-textshot failed"
top=$(((row * 288 + 9) / 10 + 1)) bottom=$(((row + 1) * 288 / 10 - 1))
words=$(differ "$work/window.ppm" "$work/words.ppm" "766x$((bottom - top))+0+$top")
[ "$words" = 0 ] || fail "the prompt's words differ in $words pixels on row $row"

# 2. Keys typed in the window answer: no preview, then one Esc ends the frame loop, once its
# rate in the title shows that it runs. One only: a second one would close the credits.
xdotool key --window "$w" space
wait_for 60 viewable_window '^y3d-demo - [0-9]+ fps$' || fail "the frame loop did not start"
xdotool key --window "$w" Escape
wait_for 60 grep -q "Obrigado" "$work/out.bin" || fail "the demonstration did not reach the credits"

# 3. The credits in the window (the mode set cleared the screen), until a key.
tail -c +$(($(wc -c <"$work/report.bin") + 1)) "$work/out.bin" >"$work/credits.bin"
expect credits "$work/credits.bin" || fail "y3d-textshot failed"
wait_for 30 window_shows credits || fail "the window does not show the credits"
kill -0 "$demo_pid" 2>/dev/null || fail "the window did not stay for the credits"
xdotool key --window "$w" space 2>/dev/null || true
wait_for 30 sh -c "! kill -0 $demo_pid 2>/dev/null" || fail "the window did not close"
status=0
wait "$demo_pid" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
release_keys space Escape

# 4. A rejected scene: its message in the window, which closes by itself after a while.
mkdir "$work/bad"
printf 'not a scene file\n' >"$work/bad/teste.y3d"
start=$(date +%s)
(cd "$work" && exec "$demo" --video sdl --console dos --dir "$work/bad") \
    </dev/null >"$work/bad.bin" 2>"$work/err.txt" &
demo_pid=$!
pids="$pids $demo_pid"
wait_for 60 grep -q "Erro" "$work/bad.bin" || fail "no message on standard output"
wait_for 30 has_window || fail "no window for the rejected scene"
w=$(window_of)
expect rejected "$work/bad.bin" || fail "y3d-textshot failed"
wait_for 30 window_shows rejected || fail "the window does not show the rejection"
wait_for 30 sh -c "! kill -0 $demo_pid 2>/dev/null" || fail "the window did not close by itself"
status=0
wait "$demo_pid" || status=$?
[ "$status" -eq 1 ] || fail "rejected scene: exit status $status"
# A few seconds, as long as they last on a loaded machine.
[ $(($(date +%s) - start)) -ge 4 ] || fail "the message did not stay a few seconds"
cat "$work/compare.txt"
echo "window text: ok"
