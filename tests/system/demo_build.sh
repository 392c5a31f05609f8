#!/bin/sh
# demo_build.sh -- scripts/demo on a machine without the test and benchmark libraries: the
# headers, CMake packages and archives of GoogleTest and Google Benchmark are hidden behind
# empty mounts in a private mount namespace, then scripts/demo builds into a fresh folder
# and runs the demonstration headless. Needs root (mounts); says so and passes without it.
set -eu
. "$(dirname "$0")/lib.sh"
cd "$(dirname "$0")/../.."

if [ "$(id -u)" -ne 0 ] || ! unshare -m true 2>/dev/null; then
    echo "demo build without the test libraries: not checked (needs root and unshare -m)"
    exit 0
fi
if [ -z "${Y3D_HIDDEN:-}" ]; then
    Y3D_HIDDEN=1 exec unshare -m sh "$0" "$@"
fi

hide_test_libraries

build=$(mktemp -d /tmp/y3d-demo-build.XXXXXX)
trap 'rm -rf "$build"' EXIT
out="$build/demo.out"
status=0
Y3D_BUILD_DIR="$build" scripts/demo --video none --keys 'enter ~5' >"$out" 2>&1 ||
    status=$?
if [ "$status" -ne 0 ] || ! grep -q "Obrigado por assistir!" "$out"; then
    cat "$out" >&2
    echo "FAIL: scripts/demo without the test libraries (exit status $status)" >&2
    exit 1
fi
! grep -Eq '^(GTest|benchmark)_DIR' "$build/CMakeCache.txt" ||
    { echo "FAIL: the demo's build looked for a test library" >&2; exit 1; }
echo "demo build without the test libraries ($hidden_paths paths hidden): ok"
