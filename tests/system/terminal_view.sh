#!/bin/sh
# terminal_view.sh DEMO ASSETS PROBE -- the terminal back end in tmux: the picture's colours
# in 24-bit SGR, the fit and re-fit on resize, console text beneath the picture, keys
# decoded, a prompt Esc, and the terminal given back after Esc, Ctrl+C and fatal signals.
set -eu
demo=$(realpath "$1") assets=$(realpath "$2") probe=$(realpath "$3")

. "$(dirname "$0")/lib.sh"
need_tools tmux convert
tmux_server view
fail() { fail_with_panes "$@"; }

# Each run in a pane: the program (its pid in NAME.pid), then its exit status and the
# terminal's mode as the shell finds it afterwards. Ctrl+C reaches the program; the shell
# around it only notes it.
cat >"$work/run.sh" <<'RUN'
name=$1; shift
trap : INT
sh -c 'echo $$ >"$0.pid"; exec "$@"' "$name" "$@"
echo "EXIT=$?"
stty -a >"$name.stty"
exec sleep 600
RUN
start() {  # start NAME COLS ROWS COMMAND...
    name=$1 cols=$2 rows=$3; shift 3
    tm new-session -d -s "$name" -x "$cols" -y "$rows" \
        "cd $work && exec sh $work/run.sh $work/$name $*"
}
screen() { tm capture-pane -p -t "$1"; }
# With what has scrolled away: a sanitizer's report of the SEGV can be long.
history() { tm capture-pane -p -S - -t "$1"; }
screen_sgr() { tm capture-pane -e -N -p -t "$1"; }
flag() { tm display -p -t "$1" "#{$2}"; }
shows() { screen "$1" | grep -qF -- "$2"; }
alternate_is() { [ "$(flag "$1" alternate_on)" = "$2" ]; }
# Rows of the picture: those with a 24-bit background. One row a capture, since a capture
# carries colours over from the row before.
picture_rows() {
    count=0 row=0 height=$(flag "$1" pane_height)
    while [ "$row" -lt "$height" ]; do
        tm capture-pane -e -N -p -t "$1" -S "$row" -E "$row" | grep -q '48;2;' &&
            count=$((count + 1))
        row=$((row + 1))
    done
    echo "$count"
}
picture_rows_are() { [ "$(picture_rows "$1")" = "$2" ]; }
exited() { shows "$1" "EXIT="; }
# input_read NAME: nothing typed into NAME's terminal waits to be read.
input_read() {
    python3 -c 'import array, fcntl, os, sys, termios
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
n = array.array("i", [0])
fcntl.ioctl(fd, termios.FIONREAD, n)
sys.exit(n[0] != 0)' "$(flag "$1" pane_tty)"
}

restored() {  # restored NAME: main screen, cursor shown, line editing and echo back on
    alternate_is "$1" 0 || fail "$1: still on the alternate screen"
    [ "$(flag "$1" cursor_flag)" = 1 ] || fail "$1: cursor hidden"
    wait_for 5 test -s "$work/$1.stty" || fail "$1: no stty"
    for mode in icanon echo isig; do
        grep -Eq "(^| )$mode( |;|\$)" "$work/$1.stty" || fail "$1: $mode is off"
    done
}

# The picture's colours: a smaller picture averages the frame's pixels, so every colour in
# the pane lies within the frame's range of each channel, and many colours show.
colours_of_frame() {
    convert "$1" -unique-colors -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | sort -u
}
colours_of_pane() {
    screen_sgr "$1" | grep -o '[34]8;2;[0-9]*;[0-9]*;[0-9]*' |
        awk -F';' '{ printf "#%02X%02X%02X\n", $3, $4, $5 }' | sort -u
}
check_colours() {  # check_colours NAME FRAME
    colours_of_frame "$2" >"$work/frame_colours"
    colours_of_pane "$1" >"$work/pane_colours"
    stray=$(awk '
        function hex(s) { return index("0123456789ABCDEF", s) - 1 }
        function ch(s, k) { return hex(substr(s, 2 + 2 * k, 1)) * 16 + hex(substr(s, 3 + 2 * k, 1)) }
        FNR == NR {
            for (k = 0; k < 3; k++) {
                v = ch($0, k)
                if (!(k in lo) || v < lo[k]) lo[k] = v
                if (!(k in hi) || v > hi[k]) hi[k] = v
            }
            next
        }
        { out = 0; for (k = 0; k < 3; k++) { v = ch($0, k); if (v < lo[k] || v > hi[k]) out = 1 }; n += out }
        END { print n + 0 }' "$work/frame_colours" "$work/pane_colours")
    shown=$(wc -l <"$work/pane_colours")
    [ "$stray" -eq 0 ] || fail "$1: $stray colours outside the frame's range"
    [ "$shown" -ge 40 ] || fail "$1: only $shown colours"
    echo "$1: $shown colours, from $(wc -l <"$work/frame_colours") in the frame"
}

# 1. The demonstration, with no --video and no display: the terminal is the default.
start demo 100 40 env -u DISPLAY -u WAYLAND_DISPLAY "$demo" --dir "$assets" --record "$work/rec"
wait_for 20 shows demo "Pressione T" || fail "no prompt"
tm send-keys -t demo t
wait_for 20 test -f "$work/rec/000001.png" || fail "no preview frame"
wait_for 10 alternate_is demo 1 || fail "not on the alternate screen"
wait_for 10 picture_rows_are demo 38 || fail "picture rows: $(picture_rows demo), not 38"
[ "$(flag demo cursor_flag)" = 0 ] || fail "cursor shown over the picture"
check_colours demo "$work/rec/000001.png"

# Re-fitted to 80 x 24: 58 columns by 22 rows, 11 columns in from the left.
tm resize-window -t demo -x 80 -y 24
wait_for 10 picture_rows_are demo 22 || fail "after resize: $(picture_rows demo) rows, not 22"
first=$(screen_sgr demo | head -n 1)
case "$first" in
"           "$(printf '\033')*) ;;
*) fail "picture not centred: $(printf '%s' "$first" | head -c 20 | od -c | head -n 2)" ;;
esac
check_colours demo "$work/rec/000001.png"

n=0
until exited demo; do
    tm send-keys -t demo Escape
    n=$((n + 1))
    [ "$n" -lt 60 ] || fail "the demonstration did not end"
    sleep 0.5
done
shows demo "EXIT=0" || fail "exit status: $(screen demo | grep EXIT=)"
shows demo "Obrigado por assistir!" || fail "no credits"
restored demo

# 2. The probe: its line beneath the picture and not over it, keys decoded, a prompt Esc,
# and the line again on the main screen.
start keys 80 24 "$probe" --video term
wait_for 20 picture_rows_are keys 22 || fail "probe picture: $(picture_rows keys) rows"
wait_for 10 sh -c "tmux -L $socket capture-pane -p -t keys | sed -n '23,24p' |
    grep -q 'probe: in graphics mode'" || fail "console text not beneath the picture"
screen keys | head -n 22 | grep -q probe && fail "console text over the picture"
tm send-keys -t keys Up F1 F12 Home PageDown DC a
# The Esc is timed on its own: once the probe has read the keys before it.
wait_for 20 input_read keys || fail "the probe did not read its keys"
before=$(date +%s%N)
tm send-keys -t keys Escape
wait_for 10 exited keys || fail "Esc did not end the probe"
after=$(date +%s%N)
elapsed_ms=$(((after - before) / 1000000))
[ "$elapsed_ms" -lt 1500 ] || fail "a lone Esc took $elapsed_ms ms"
shows keys "keys: 0 72 0 59 0 134 0 71 0 81 0 83 97 27" ||
    fail "keys: $(screen keys | grep 'keys:')"
screen keys | grep -n . >"$work/keys_screen"
text_line=$(grep -m 1 'probe: in graphics mode' "$work/keys_screen" | cut -d: -f1)
frames_line=$(grep -m 1 'frames; keys' "$work/keys_screen" | cut -d: -f1)
[ -n "$text_line" ] && [ "$text_line" -lt "$frames_line" ] ||
    fail "the console text was not repeated before the program's next text"
restored keys
echo "keys: Esc ended the probe in $elapsed_ms ms"

# 3. Ctrl+C and fatal signals: the terminal comes back all the same, the text with it.
for entry in INT:2 TERM:15 HUP:1 SEGV:11; do
    sig=${entry%:*} number=${entry#*:}
    name="signal_$sig"
    start "$name" 80 24 "$probe" --video term
    wait_for 20 picture_rows_are "$name" 22 || fail "$name: no picture"
    if [ "$sig" = INT ]; then
        tm send-keys -t "$name" C-c
    else
        kill -s "$sig" "$(cat "$work/$name.pid")"
    fi
    wait_for 10 exited "$name" || fail "$name: the probe did not end"
    status=$(screen "$name" | sed -n 's/^EXIT=//p')
    [ "$status" -gt 128 ] || fail "$name: exit status $status"
    if [ "$sig" != SEGV ]; then  # a sanitizer build reports SEGV its own way
        [ "$status" -eq $((128 + number)) ] || fail "$name: exit status $status"
    fi
    history "$name" | grep -q "probe: in graphics mode" || fail "$name: the console text was lost"
    restored "$name"
done
echo "terminal view: ok"
