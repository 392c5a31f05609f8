#!/bin/sh
# web_build.sh -- scripts/web on a machine without the test and benchmark libraries, as on a
# fresh one: GoogleTest and Google Benchmark are hidden behind empty mounts in a private
# mount namespace, then scripts/web builds the page into a fresh folder, its native part
# (the scene and background) included. Needs root (mounts); says so and passes without it.
set -eu
. "$(dirname "$0")/lib.sh"
cd "$(dirname "$0")/../.."

if [ "$(id -u)" -ne 0 ] || ! unshare -m true 2>/dev/null; then
    echo "page build without the test libraries: not checked (needs root and unshare -m)"
    exit 0
fi
if [ -z "${Y3D_HIDDEN:-}" ]; then
    Y3D_HIDDEN=1 exec unshare -m sh "$0" "$@"
fi
hide_test_libraries

web=$(mktemp -d /tmp/y3d-web-build.XXXXXX)
trap 'rm -rf "$web" "$web.out"' EXIT
out="$web.out"
status=0
Y3D_WEB_DIR="$web" scripts/web >"$out" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
    cat "$out" >&2
    echo "FAIL: scripts/web without the test libraries (exit status $status)" >&2
    exit 1
fi
for f in index.html page.js page.css y3d.js y3d.wasm teste.y3d fundo.bmp; do
    [ -s "$web/$f" ] || { echo "FAIL: scripts/web left no $f" >&2; exit 1; }
done
! grep -Eq '^(GTest|benchmark)_DIR' "$web/native/CMakeCache.txt" ||
    { echo "FAIL: the page's native build looked for a test library" >&2; exit 1; }
echo "page build without the test libraries ($hidden_paths paths hidden): ok"
