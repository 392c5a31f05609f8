# lib.sh -- shared by the system tests; sourced, not run.

# wait_for SECONDS COMMAND...: until COMMAND succeeds, or false after SECONDS of the clock
# (a slow COMMAND on a loaded machine does not stretch the wait).
wait_for() {
    deadline=$(($(date +%s) + $1)); shift
    until "$@" >/dev/null 2>&1; do
        [ "$(date +%s)" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# viewable_window PATTERN: the id of a window whose name matches PATTERN and that the X
# server reports mapped and viewable (xwininfo's "Map State: IsViewable"); false while there
# is none. Events go only to such a window: one not mapped yet, or gone, answers BadWindow.
viewable_window() {
    for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
        if xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
            echo "$id"
            return 0
        fi
    done
    return 1
}

# release_keys KEY...: a key pressed into a window that closed meanwhile can stay down (the
# sender dies on the window's error between press and release) and repeat into the next
# program's window; let it go before starting one.
release_keys() {
    xdotool keyup "$@" >/dev/null 2>&1 || true
}

# own_display WORK: starts an X server for this test alone and exports its DISPLAY; the
# server picks a free display number itself (-displayfd), so tests running side by side
# never race for one. Its pid is left in $display_pid for the caller's clean-up.
own_display() {
    command -v Xvfb >/dev/null 2>&1 || { echo "SKIP: Xvfb is not installed"; exit 77; }
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$1/display" \
        >"$1/xvfb.log" 2>&1 &
    display_pid=$!
    # The number is written once the server accepts clients.
    wait_for 60 grep -q '[0-9]' "$1/display" || {
        echo "FAIL: Xvfb did not start" >&2
        cat "$1/xvfb.log" >&2
        exit 1
    }
    DISPLAY=:$(tr -d ' \n' <"$1/display")
    export DISPLAY
}

# own_window_manager WORK: starts openbox on this test's display and waits until it manages
# windows; true then, with its pid in $wm_pid. Openbox names itself on the root window
# before it listens for windows: a window mapped in between is never managed, and the
# window library waits for good for it to show. Its start-up command runs after that gap.
own_window_manager() {
    command -v openbox >/dev/null 2>&1 || return 1
    openbox --sm-disable --startup "touch $1/wm-ready" >/dev/null 2>&1 &
    wm_pid=$!
    wait_for 60 test -e "$1/wm-ready"
}

# dump_stacks PID...: every thread's stack of each program still running, on standard
# error, so that a program that stalled shows where (when gdb is installed).
dump_stacks() {
    command -v gdb >/dev/null 2>&1 || return 0
    for p in "$@"; do
        kill -0 "$p" 2>/dev/null || continue
        echo "--- stacks of $p ($(cat "/proc/$p/comm" 2>/dev/null))" >&2
        timeout 60 gdb -p "$p" -batch -nx -ex 'thread apply all bt' </dev/null 2>&1 |
            grep -v '^\[New Thread\|^Reading symbols\|^Using host' >&2 || true
    done
}

# need_tools TOOL...: skips the test (status 77) unless every TOOL is installed.
need_tools() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
    done
}

# work_folder: a fresh $work, removed at exit with every program whose pid the test adds to
# $pids; INT and TERM end the test through the same clean-up.
work_folder() {
    work=$(mktemp -d)
    pids=""
    trap 'for p in $pids; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT
    trap 'exit 1' INT TERM
}

# tmux_server NAME: a fresh $work and a tmux server of this test's own, which `tm` talks to;
# both go at exit. `fail_with_panes MESSAGE` fails the test showing every pane.
tmux_server() {
    need_tools tmux
    work=$(mktemp -d)
    socket="y3d-$1-$$"
    trap 'tm kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
    trap 'exit 1' INT TERM
}
tm() { tmux -L "$socket" -f /dev/null "$@"; }
fail_with_panes() {
    echo "FAIL: $*" >&2
    for s in $(tm list-sessions -F '#{session_name}' 2>/dev/null); do
        echo "--- pane $s" >&2
        tm capture-pane -p -t "$s" >&2 || true
    done
    exit 1
}

# The libraries behind a window keep some memory for good: no leak of ours.
no_leak_check() {
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
    export ASAN_OPTIONS
}

# hide_test_libraries: in a private mount namespace (the caller's `unshare -m`), the
# headers, CMake packages and archives of GoogleTest and Google Benchmark go behind empty
# mounts; their number is left in $hidden_paths. Fails when one is still visible.
hide_test_libraries() {
    mount --make-rprivate /
    hidden_paths=0
    for d in /usr/include/gtest /usr/include/gmock /usr/include/benchmark /usr/src/googletest \
             /usr/src/gtest /usr/src/gmock /usr/lib/*/cmake/GTest /usr/lib/*/cmake/benchmark \
             /usr/lib/cmake/GTest /usr/lib/cmake/benchmark; do
        [ -d "$d" ] || continue
        mount -t tmpfs -o ro none "$d"
        hidden_paths=$((hidden_paths + 1))
    done
    for f in /usr/lib/*/libgtest* /usr/lib/*/libgmock* /usr/lib/*/libbenchmark*; do
        [ -f "$f" ] || continue
        mount --bind /dev/null "$f"
        hidden_paths=$((hidden_paths + 1))
    done
    [ ! -e /usr/include/gtest/gtest.h ] && [ ! -e /usr/include/benchmark/benchmark.h ] || {
        echo "FAIL: the test libraries are still visible" >&2
        exit 1
    }
}
