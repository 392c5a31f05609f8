#!/bin/sh
# window_hotkeys.sh DEMO ASSETS PROBE -- a real window under Xvfb: the picture against the
# recorded frame in a window, resized and in full screen (Alt+Enter), Ctrl+F5 screenshots,
# hotkeys that never reach the program, the frame rate in the title.
set -eu
demo=$(realpath "$1") assets=$(realpath "$2") probe=$(realpath "$3")

. "$(dirname "$0")/lib.sh"
need_tools Xvfb xdotool xwininfo xprop import convert compare
no_leak_check
work_folder

fail() {
    echo "FAIL: $*" >&2
    dump_stacks ${demo_pid:-} ${probe_pid:-}
    for f in "$work"/*.txt; do [ -f "$f" ] && { echo "--- $f"; cat "$f"; } >&2; done
    exit 1
}
own_display "$work"
pids="$display_pid"
# Keys go only to a window that the X server reports viewable.
window_of() { viewable_window "$1"; }
has_window() { [ -n "$(window_of "$1")" ]; }
geometry_is() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    [ "${WIDTH}x${HEIGHT}" = "$2" ]
}
# same_picture IMAGE GEOMETRY: the picture at GEOMETRY (WxH+X+Y) of IMAGE, sampled at the
# centre of each screen pixel, is the recorded frame.
same_picture() {
    convert "$1" -crop "$2" +repage -sample '320x200!' "$work/sampled.png" || return 1
    ae=$(compare -metric AE -fuzz 3% "$work/sampled.png" "$work/rec/000001.png" null: 2>&1) || true
    echo "$1 $2: $ae pixels differ" >>"$work/compare.txt"
    awk -v n="$ae" 'BEGIN { exit !(n + 0 <= 16) }'
}
picture_shows() {
    import -window "$1" "$work/shot.png" && same_picture "$work/shot.png" "$2"
}
black() {
    [ "$(convert "$1" -crop "$2" +repage -format '%[fx:maxima]' info:)" = 0 ]
}
frames() { ls "$work/rec" | wc -l; }

# Full screen needs a window manager that knows it; without one the rest still runs.
wm=no
wm_pid=""
if own_window_manager "$work"; then
    wm=yes
elif [ -n "$wm_pid" ]; then
    fail "openbox did not start"
fi
pids="$pids $wm_pid"
[ "$wm" = yes ] || echo "note: no window manager with full screen (openbox): Alt+Enter unchecked"

# The demonstration, as from a desktop (standard input closed): the window opens with the
# report, T answers the prompt there, then the texture preview waits in the window for a key.
mkdir "$work/start" "$work/rec"
printf 'an earlier file\n' >"$work/start/y3d-0001.png"
(cd "$work/start" && exec "$demo" --video sdl --dir "$assets" --record "$work/rec") \
    </dev/null >"$work/out.txt" 2>"$work/err.txt" &
demo_pid=$!
pids="$pids $demo_pid"

# The window is looked up once the prompt is out: it opens at the first text, before the
# prompt.
wait_for 60 grep -q "Pressione T" "$work/out.txt" || fail "no prompt"
wait_for 30 has_window '^y3d-demo' || fail "no window"
w=$(window_of '^y3d-demo')
xprop -id "$w" _NET_WM_ICON | grep -q 'Icon (64 x 64)' || fail "the window has no icon"
xdotool key --window "$w" t
wait_for 60 test -f "$work/rec/000001.png" || fail "no recorded preview"
[ "$(xdotool getwindowname "$w")" = y3d-demo ] || fail "title: $(xdotool getwindowname "$w")"
wait_for 30 geometry_is "$w" 960x720 || fail "window is not 960x720"
wait_for 30 picture_shows "$w" 960x720+0+0 || fail "the window does not show the frame"

# Ctrl+F5: the next free name in the folder where the program was started.
xdotool key --window "$w" ctrl+F5
wait_for 30 test -s "$work/start/y3d-0002.png" || fail "no screenshot"
[ "$(cat "$work/start/y3d-0001.png")" = "an earlier file" ] || fail "screenshot overwrote"
ae=$(compare -metric AE "$work/start/y3d-0002.png" "$work/rec/000001.png" null: 2>&1) || true
[ "$ae" = 0 ] || fail "screenshot differs from the frame in $ae pixels"
grep -q "y3d-0002.png" "$work/err.txt" || fail "screenshot name not told"
ls "$assets"/y3d-*.png >/dev/null 2>&1 && fail "screenshot written into --dir"

# A resized window keeps 4:3, centred on black.
xdotool windowsize "$w" 1200 600
wait_for 30 geometry_is "$w" 1200x600 || fail "window not resized"
wait_for 30 picture_shows "$w" 800x600+200+0 || fail "resized window does not show 4:3"
black "$work/shot.png" 200x600+0+0 && black "$work/shot.png" 200x600+1000+0 ||
    fail "no black bars beside the picture"
xdotool windowsize "$w" 960 720
wait_for 30 geometry_is "$w" 960x720 || fail "window not back to 960x720"

if [ "$wm" = yes ]; then
    xdotool key --window "$w" alt+Return
    wait_for 30 geometry_is "$w" 1280x1024 || fail "Alt+Enter: no full screen"
    wait_for 30 picture_shows root 1280x960+0+32 || fail "full screen does not show the frame"
    black "$work/shot.png" 1280x32+0+0 && black "$work/shot.png" 1280x32+0+992 ||
        fail "no black bars above and below"
    xdotool key --window "$w" alt+Return
    wait_for 30 geometry_is "$w" 960x720 || fail "Alt+Enter: no way back from full screen"
fi
# Any key would have ended the preview: the hotkeys never reached the program.
[ "$(frames)" -eq 1 ] || fail "a hotkey reached the program ($(frames) frames)"

# Esc until it ends (the preview, then the frame loop).
n=0
while kill -0 "$demo_pid" 2>/dev/null; do
    xdotool key --window "$w" Escape 2>/dev/null || true
    n=$((n + 1))
    [ "$n" -lt 100 ] || fail "the demonstration did not end"
    sleep 0.3
done
status=0
wait "$demo_pid" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
release_keys Escape
grep -q "Obrigado por assistir!" "$work/out.txt" || fail "no credits"

# The probe's frame loop: the measured rate in the title; the hotkeys and a letter.
mkdir "$work/probe"
(cd "$work/probe" && exec "$probe" --video sdl --fps 70) </dev/null \
    >"$work/probe_out.txt" 2>"$work/probe_err.txt" &
probe_pid=$!
pids="$pids $probe_pid"
# The rate in the title is only shown once the frame loop runs: the window that carries
# it is the one that stays. Each look-up asks by the title, never by an old window id.
wait_for 60 has_window '^y3d-probe - [0-9]+ fps$' ||
    fail "no rate in the title: $(xdotool search --name '^y3d-probe' getwindowname %@ 2>&1)"
p=$(window_of '^y3d-probe - [0-9]+ fps$')
rate() { xdotool getwindowname "$p" | sed -n 's/^y3d-probe - \([0-9]*\) fps$/\1/p'; }
# The first rate may cover less than a second of frames; a loaded machine may take a while
# to reach a steady one.
rate_at_least() { [ "$(rate)" -ge "$1" ]; }
wait_for 30 rate_at_least 20 || fail "measured $(rate) fps at --fps 70 for 30 s"
rate=$(rate)
# Pacing caps the rate; a loaded machine may fall short of it.
[ "$rate" -ge 20 ] && [ "$rate" -le 72 ] || fail "measured $rate fps at --fps 70"
xdotool key --window "$p" ctrl+F5 alt+Return a Escape
wait_for 60 sh -c "! kill -0 $probe_pid" || fail "the probe did not end"
wait "$probe_pid" || fail "probe exit status $?"
grep -q "keys: 97 27$" "$work/probe_out.txt" || fail "keys: $(cat "$work/probe_out.txt")"
test -s "$work/probe/y3d-0001.png" || fail "no screenshot of the probe"
cat "$work/compare.txt"
echo "window hotkeys: ok (full screen checked: $wm; $rate fps measured)"
