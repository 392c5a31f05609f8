#!/bin/sh
# web_page.sh -- the web page in headless Chromium: builds it with emscripten from this
# tree's sources, serves it on loopback and checks it against the native program.
#   web_page.sh Y3D_DEMO ASSETS WEB_BUILD_DIR SOURCE_DIR
# Exit status 77 (skipped) only when emscripten, Node.js or Chromium is not installed.
set -eu
demo="$1" assets="$2" web="$3" source="$4"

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
cd "$driver"
exec node page_test.mjs "$web" "$demo" "$assets" "$web/../test-output" "$chromium"
