#!/bin/sh
# window_cpu.sh DEMO ASSETS [RUNS [STAGE]] -- the window's cost: y3d-demo's CPU time (user +
# system, every thread) in a 960 x 720 window (--scale 3) under an Xvfb of its own, as a
# percentage of one core; each run on one core (taskset), the median last.
#   STAGE cube:   700 polls of the spinning cube at 70 a second (--keys 'enter ~700'), from
#                 start to exit (default)
#   STAGE prompt: 10 s at the prompt, waiting for a key
# Environment variables pass through (SDL_RENDER_DRIVER=opengl, ...); CORE picks the core.
set -eu
demo=$1 assets=$2 runs=${3:-5} stage=${4:-cube} core=${CORE:-1}
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
until grep -q '[0-9]' "$work/display" 2>/dev/null; do sleep 0.1; done
DISPLAY=:$(tr -d ' \n' <"$work/display")
export DISPLAY
ticks=$(getconf CLK_TCK)
i=0
while [ "$i" -lt "$runs" ]; do
    if [ "$stage" = cube ]; then
        taskset -c "$core" /usr/bin/time -f '%e %U %S' -o "$work/time" "$demo" --video sdl \
            --scale 3 --dir "$assets" --keys 'enter ~700' </dev/null >/dev/null 2>&1
        awk '{ printf "%.1f\n", ($2 + $3) * 100 / $1 }' "$work/time"
    else
        taskset -c "$core" "$demo" --video sdl --scale 3 --dir "$assets" \
            </dev/null >"$work/out" 2>/dev/null &
        pid=$!
        until grep -q "qualquer tecla" "$work/out"; do sleep 0.1; done
        # utime and stime, fields 14 and 15 (the name in field 2 has no blank).
        before=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
        sleep 10
        after=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
        kill "$pid"
        wait "$pid" 2>/dev/null || true
        echo "$before $after $ticks" | awk '{ printf "%.1f\n", ($2 - $1) * 100 / $3 / 10 }'
    fi
    i=$((i + 1))
done >"$work/runs"
tr '\n' ' ' <"$work/runs"
echo
sort -n "$work/runs" | awk '{ v[NR] = $1 } END { printf "median %.1f %% of a core\n", v[int((NR + 1) / 2)] }'
