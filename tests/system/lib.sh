# lib.sh -- shared by the system tests; sourced, not run.

# wait_for SECONDS COMMAND...: until COMMAND succeeds, or false after SECONDS.
wait_for() {
    limit=$(($1 * 10)); shift
    n=0
    until "$@" >/dev/null 2>&1; do
        n=$((n + 1))
        [ "$n" -lt "$limit" ] || return 1
        sleep 0.1
    done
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
