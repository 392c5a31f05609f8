#!/bin/sh
# terminal_restore.sh DEMO ASSETS [PROBE] -- in tmux, whatever shows the screen (nothing, the
# terminal, or nothing with standard output redirected), the terminal's mode after Ctrl+C
# and SIGTERM is the one it had before (stty -a, whole); Ctrl+Z gives the shell the
# terminal as it was, and fg brings raw mode and the whole picture back.
set -eu
demo=$(realpath "$1") assets=$(realpath "$2")

. "$(dirname "$0")/lib.sh"
tmux_server restore
fail() { fail_with_panes "$@"; }

screen() { tm capture-pane -p -t "$1"; }
shows() { screen "$1" | grep -qF -- "$2"; }
flag() { tm display -p -t "$1" "#{$2}"; }
# The pane's terminal as the program has set it, read from outside.
pane_mode() { stty -a <"$(flag "$1" pane_tty)"; }
is_raw() { pane_mode "$1" | grep -Eq '(^| )-icanon( |;|$)'; }
same_mode() {  # same_mode NAME BEFORE AFTER
    cmp -s "$2" "$3" || { diff "$2" "$3" >&2 || true; fail "$1: stty -a changed"; }
}
picture_rows() {  # rows with a 24-bit background, one capture a row
    count=0 row=0 height=$(flag "$1" pane_height)
    while [ "$row" -lt "$height" ]; do
        tm capture-pane -e -N -p -t "$1" -S "$row" -E "$row" | grep -q '48;2;' &&
            count=$((count + 1))
        row=$((row + 1))
    done
    echo "$count"
}
picture_rows_are() { [ "$(picture_rows "$1")" = "$2" ]; }

# 1. Ctrl+C and SIGTERM at the prompt (raw mode on) and, for the terminal view, over the
# texture preview. Each run in a pane: the mode before, the program (its pid in NAME.pid),
# its exit status, the mode after.
cat >"$work/run.sh" <<'RUN'
name=$1; shift
stty -a >"$name.before"
trap : INT
sh -c 'echo $$ >"$0.pid"; exec "$@"' "$name" "$@"
echo "EXIT=$?" >"$name.exit"
stty -a >"$name.after"
exec sleep 600
RUN
nodisplay="env -u DISPLAY -u WAYLAND_DISPLAY"
for video in none term redirected; do
    for sig in INT TERM; do
        name="${video}_$sig"
        case $video in
        redirected) command="$demo --dir $assets >$work/$name.out" ;;
        *) command="$demo --dir $assets --video $video" ;;
        esac
        tm new-session -d -s "$name" -x 80 -y 24 \
            "cd $work && exec sh $work/run.sh $work/$name $nodisplay $command"
        if [ "$video" = redirected ]; then
            wait_for 20 grep -q "Pressione T" "$work/$name.out" || fail "$name: no prompt"
        else
            wait_for 20 shows "$name" "Pressione T" || fail "$name: no prompt"
        fi
        wait_for 10 is_raw "$name" || fail "$name: raw mode not set at the prompt"
        if [ "$video" = term ] && [ "$sig" = TERM ]; then
            tm send-keys -t "$name" t
            wait_for 20 picture_rows_are "$name" 22 || fail "$name: no preview"
        fi
        if [ "$sig" = INT ]; then
            tm send-keys -t "$name" C-c
        else
            kill -s TERM "$(cat "$work/$name.pid")"
        fi
        wait_for 10 test -s "$work/$name.after" || fail "$name: the demonstration did not end"
        status=$(sed -n 's/^EXIT=//p' "$work/$name.exit")
        case $sig in INT) want=130 ;; TERM) want=143 ;; esac
        [ "$status" = "$want" ] || fail "$name: exit status $status, not $want"
        same_mode "$name" "$work/$name.before" "$work/$name.after"
        [ "$(flag "$name" alternate_on)" = 0 ] || fail "$name: still on the alternate screen"
        echo "$name: terminal restored"
    done
done

# 2. Ctrl+Z at the prompt and over the texture preview, under a shell with job control.
cat >"$work/jobs.sh" <<'JOBS'
name=$1; shift
set -m
stty -a >"$name.before"
"$@"
status=$?
n=0
while [ "$status" -eq 148 ]; do  # stopped by Ctrl+Z
    n=$((n + 1))
    stty -a >"$name.stopped$n"
    while [ ! -e "$name.go$n" ]; do sleep 0.1; done
    fg >/dev/null
    status=$?
done
echo "EXIT=$status" >"$name.exit"
stty -a >"$name.after"
exec sleep 600
JOBS
for video in none term; do
    name="suspend_$video"
    tm new-session -d -s "$name" -x 80 -y 24 \
        "cd $work && exec sh $work/jobs.sh $work/$name $nodisplay $demo --dir $assets --video $video"
    wait_for 20 shows "$name" "Pressione T" || fail "$name: no prompt"
    wait_for 10 is_raw "$name" || fail "$name: raw mode not set at the prompt"
    tm send-keys -t "$name" C-z
    wait_for 10 test -s "$work/$name.stopped1" || fail "$name: Ctrl+Z did not suspend"
    same_mode "$name: at the prompt" "$work/$name.before" "$work/$name.stopped1"
    touch "$work/$name.go1"
    wait_for 10 is_raw "$name" || fail "$name: raw mode not back after fg"

    if [ "$video" = term ]; then
        tm send-keys -t "$name" t
        wait_for 20 picture_rows_are "$name" 22 || fail "$name: no preview"
        tm send-keys -t "$name" C-z
        wait_for 10 test -s "$work/$name.stopped2" ||
            fail "$name: Ctrl+Z did not suspend the preview"
        same_mode "$name: over the picture" "$work/$name.before" "$work/$name.stopped2"
        [ "$(flag "$name" alternate_on)" = 0 ] || fail "$name: suspended on the alternate screen"
        [ "$(flag "$name" cursor_flag)" = 1 ] || fail "$name: suspended with the cursor hidden"
        # The picture's screen comes back cleared: only a whole redraw shows the preview
        # again, since it does not change.
        touch "$work/$name.go2"
        wait_for 10 is_raw "$name" || fail "$name: raw mode not back after the second fg"
        wait_for 10 sh -c "[ \"\$(tmux -L $socket display -p -t $name '#{alternate_on}')\" = 1 ]" ||
            fail "$name: the picture's screen did not come back"
        wait_for 10 picture_rows_are "$name" 22 ||
            fail "$name: picture not redrawn: $(picture_rows "$name") rows"
    fi

    n=0
    until [ -s "$work/$name.after" ]; do
        tm send-keys -t "$name" Escape
        n=$((n + 1))
        [ "$n" -lt 60 ] || fail "$name: the demonstration did not end"
        sleep 0.5
    done
    grep -q "EXIT=0" "$work/$name.exit" || fail "$name: $(cat "$work/$name.exit")"
    same_mode "$name: at the end" "$work/$name.before" "$work/$name.after"
    echo "$name: suspended and resumed"
done
echo "terminal restore: ok"
