#!/bin/sh
# window_session.sh DEMO ASSETS -- a session played in a real window under Xvfb with
# --record-keys and --record, then replayed headless from the written key script: every
# frame and the console text the same, byte for byte.
set -eu
demo=$(realpath "$1") assets=$(realpath "$2")

. "$(dirname "$0")/lib.sh"
need_tools Xvfb xdotool xwininfo
no_leak_check
work_folder

fail() {
    echo "FAIL: $*" >&2
    dump_stacks ${demo_pid:-}
    for f in "$work"/*.txt; do [ -f "$f" ] && { echo "--- $f"; cat "$f"; } >&2; done
    exit 1
}
own_display "$work"
pids="$display_pid"
# Keys go only to a window that the X server reports viewable.
window_of() { viewable_window "$1" || true; }
has_window() { [ -n "$(window_of "$1")" ]; }
frames() { ls "$work/rec" | wc -l; }
more_frames_than() { [ "$(frames)" -gt "$1" ]; }
# key KEY: one key into the window, looked up by its title each time.
key() { xdotool key --window "$(window_of '^y3d-demo')" "$1"; }

mkdir "$work/rec" "$work/replay" "$work/start"
(cd "$work/start" && exec "$demo" --video sdl --dir "$assets" --record "$work/rec" \
    --record-keys "$work/keys.txt") </dev/null >"$work/out.txt" 2>"$work/err.txt" &
demo_pid=$!
pids="$pids $demo_pid"

wait_for 60 grep -q "Pressione T" "$work/out.txt" || fail "no prompt"
wait_for 60 has_window '^y3d-demo' || fail "no window"
key t
wait_for 60 test -f "$work/rec/000001.png" || fail "no recorded preview"
key Return
# Keys between frames of the spinning cube, each after the loop has polled a while: the
# script must keep the polls between them. Alt+Enter and Ctrl+F5 never reach the program.
for k in plus plus a ctrl+F5 w minus q s d x; do
    n=$(frames)
    wait_for 60 more_frames_than $((n + 5)) || fail "the frame loop stopped at $(frames)"
    key "$k"
done
n=$(frames)
wait_for 60 more_frames_than $((n + 5)) || fail "the frame loop stopped at $(frames)"
# Esc until it ends; after the credits the window waits for a key.
n=0
while kill -0 "$demo_pid" 2>/dev/null; do
    xdotool key --window "$(window_of '^y3d-demo')" Escape 2>/dev/null || true
    n=$((n + 1))
    [ "$n" -lt 100 ] || fail "the demonstration did not end"
    wait_for 1 sh -c "! kill -0 $demo_pid" || true
done
status=0
wait "$demo_pid" || status=$?
release_keys Escape
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q "Obrigado por assistir!" "$work/out.txt" || fail "no credits"
test -s "$work/keys.txt" || fail "no key script written"
ls -A "$work" | grep -q '\.part$' && fail "a temporary file stayed behind"
# Ctrl+F5 saved a screenshot; it is not a key of the program.
test -s "$work/start/y3d-0001.png" || fail "no screenshot from Ctrl+F5"
grep -q 'f5\|#0' "$work/keys.txt" && fail "a hotkey is in the script: $(cat "$work/keys.txt")"
tail -n 1 "$work/keys.txt" | grep -q ' esc$' || fail "the script does not end with Esc"
grep -q '~[0-9]' "$work/keys.txt" || fail "no pauses in the script"

"$demo" --video none --dir "$assets" --keys @"$work/keys.txt" --record "$work/replay" \
    </dev/null >"$work/replay_out.txt" 2>"$work/replay_err.txt" || fail "replay failed"
[ "$(ls "$work/rec" | wc -l)" -eq "$(ls "$work/replay" | wc -l)" ] ||
    fail "$(ls "$work/rec" | wc -l) frames played, $(ls "$work/replay" | wc -l) replayed"
for f in "$work"/rec/*.png; do
    cmp -s "$f" "$work/replay/$(basename "$f")" || fail "frame $(basename "$f") differs"
done
cmp -s "$work/out.txt" "$work/replay_out.txt" || fail "the console text differs"
echo "window session: ok ($(frames) frames, $(wc -w <"$work/keys.txt") tokens)"
