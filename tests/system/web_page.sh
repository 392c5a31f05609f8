#!/bin/sh
# web_page.sh -- the web page in headless Chromium: builds it with emscripten from this
# tree's sources, serves it on loopback and checks it against the native program, whose
# window runs beside it on an X server of the test's own.
#   web_page.sh Y3D_DEMO ASSETS WEB_BUILD_DIR SOURCE_DIR
# Exit status 77 (skipped) only when emscripten, Node.js, Chromium, Xvfb, xdotool or
# ImageMagick is not installed.
set -eu
demo=$(realpath "$1") assets=$(realpath "$2") web="$3" source=$(realpath "$4")

. "$source/tests/system/lib.sh"
need_tools Xvfb xdotool import
no_leak_check

chromium="${CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}"
for tool in emcmake node npm; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
[ -n "$chromium" ] || { echo "SKIP: chromium is not installed"; exit 77; }

export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
emcmake cmake -S "$source/web" -B "$web" -DCMAKE_BUILD_TYPE=Release -DY3D_ASSETS="$assets" \
    >/dev/null 2>&1 || emcmake cmake -S "$source/web" -B "$web" -DY3D_ASSETS="$assets"
cmake --build "$web" -j"$(nproc)" >/dev/null || cmake --build "$web"

# The driver, as locked in package-lock.json; scripts/test installs it, a bare ctest too.
driver="$source/tests/web"
[ -d "$driver/node_modules/playwright-core" ] ||
    npm ci --prefix "$driver" --no-audit --no-fund >/dev/null
work_folder
own_display "$work"
pids="$display_pid"
out=$(realpath "$web/..")/test-output
cd "$driver"
node page_test.mjs "$(realpath "$web")" "$demo" "$assets" "$out" "$chromium"
