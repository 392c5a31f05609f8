#!/bin/sh
# demo_build.sh -- scripts/demo on a machine without the test and benchmark libraries: the
# headers, CMake packages and archives of GoogleTest and Google Benchmark are hidden behind
# empty mounts in a private mount namespace, then scripts/demo builds into a fresh folder
# and runs the demonstration headless. Needs root (mounts); says so and passes without it.
set -eu
cd "$(dirname "$0")/../.."

if [ "$(id -u)" -ne 0 ] || ! unshare -m true 2>/dev/null; then
    echo "demo build without the test libraries: not checked (needs root and unshare -m)"
    exit 0
fi
if [ -z "${Y3D_HIDDEN:-}" ]; then
    Y3D_HIDDEN=1 exec unshare -m sh "$0" "$@"
fi

mount --make-rprivate /
hidden=0
for d in /usr/include/gtest /usr/include/gmock /usr/include/benchmark /usr/src/googletest \
         /usr/src/gtest /usr/src/gmock /usr/lib/*/cmake/GTest /usr/lib/*/cmake/benchmark \
         /usr/lib/cmake/GTest /usr/lib/cmake/benchmark; do
    [ -d "$d" ] || continue
    mount -t tmpfs -o ro none "$d"
    hidden=$((hidden + 1))
done
for f in /usr/lib/*/libgtest* /usr/lib/*/libgmock* /usr/lib/*/libbenchmark*; do
    [ -f "$f" ] || continue
    mount --bind /dev/null "$f"
    hidden=$((hidden + 1))
done
[ ! -e /usr/include/gtest/gtest.h ] && [ ! -e /usr/include/benchmark/benchmark.h ] || {
    echo "FAIL: the test libraries are still visible" >&2
    exit 1
}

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
echo "demo build without the test libraries ($hidden paths hidden): ok"
