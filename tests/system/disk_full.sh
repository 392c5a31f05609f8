#!/bin/sh
# disk_full.sh DEMO ASSETS PROBE -- a screenshot or recording whose device fails (/dev/full)
# or whose disk fills (a 64 KiB tmpfs; needs root) is said once on standard error, the run
# ends with exit status 3, no half-written file carries a final name, and the frames
# written before stay valid. The notice starts a line of its own after the prompt.
set -eu
demo=$(realpath "$1") assets=$(realpath "$2") probe=$(realpath "$3")

work=$(mktemp -d)
mounted=""
cleanup() {
    [ -z "$mounted" ] || umount "$mounted" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# run NAME COMMAND...: standard output and error together in NAME.out, errors alone in
# NAME.err (the same file for both shows where a notice starts).
run() {
    name=$1; shift
    set +e
    "$@" >"$work/$name.out" 2>&1
    echo $? >"$work/$name.status"
    set -e
    grep -c 'cannot write' "$work/$name.out" >"$work/$name.count" || true
}
status_is() { [ "$(cat "$work/$1.status")" = "$2" ] || fail "$1: exit $(cat "$work/$1.status"), not $2"; }
said_once() {
    [ "$(cat "$work/$1.count")" = 1 ] || fail "$1: said $(cat "$work/$1.count") times: $(cat "$work/$1.out")"
    grep -q "$2" "$work/$1.out" || fail "$1: no '$2' in: $(cat "$work/$1.out")"
}

# 1. A failing device: the demonstration's screenshot, after its prompt (no line end).
run device "$demo" --dir "$assets" --video none --keys t --screenshot /dev/full
status_is device 3
said_once device 'cannot write /dev/full: No space left on device'
grep -q '^y3d-demo: cannot write /dev/full' "$work/device.out" ||
    fail "device: the notice does not start a line: $(cat "$work/device.out")"
grep -q 'Obrigado por assistir!' "$work/device.out" || fail "device: the run did not go on"

# The same run writing somewhere that works: exit 0, one whole PNG.
run fine "$demo" --dir "$assets" --video none --keys t --screenshot "$work/fine.png"
status_is fine 0
identify "$work/fine.png" >/dev/null 2>&1 || fail "fine: not a PNG"

if [ "$(id -u)" != 0 ]; then
    echo "SKIP: a tiny tmpfs needs root; /dev/full passed"
    exit 77
fi
disk="$work/disk"
mkdir "$disk"
mount -t tmpfs -o size=64k tmpfs "$disk" || { echo "SKIP: cannot mount a tmpfs"; exit 77; }
mounted=$disk

no_part_files() {
    leftover=$(find "$disk" -name '*.part' | head -n 1)
    [ -z "$leftover" ] || fail "$1: half-written file left: $leftover"
}

# 2. PNG frames until the disk is full: the ones written are whole, and numbered without a
# gap; none is left half-written.
run frames "$probe" --video none --keys '~1999 esc' --record "$disk/rec"
status_is frames 3
said_once frames 'No space left on device; recording stopped'
no_part_files frames
count=$(find "$disk/rec" -name '*.png' | wc -l)
[ "$count" -ge 2 ] || fail "frames: only $count frames written"
[ -f "$disk/rec/$(printf '%06d' "$count").png" ] || fail "frames: numbered with a gap"
for f in "$disk"/rec/*.png; do
    identify "$f" >/dev/null 2>&1 || fail "frames: $f is not a whole PNG"
done
grep -q 'probe: .* frames; keys: 27' "$work/frames.out" || fail "frames: the run did not go on"
echo "frames: $count whole PNGs before the disk filled"
rm -rf "$disk/rec"

# 3. A GIF until the disk is full: the clip keeps its whole frames and plays.
run gif "$probe" --video none --keys '~3999 esc' --record "$disk/clip.gif"
status_is gif 3
said_once gif 'clip.gif: No space left on device'
no_part_files gif
[ -f "$disk/clip.gif" ] || fail "gif: no clip kept"
images=$(identify "$disk/clip.gif" 2>"$work/gif.identify" | wc -l)
[ ! -s "$work/gif.identify" ] || fail "gif: not a whole clip: $(head -n 3 "$work/gif.identify")"
[ "$images" -ge 2 ] || fail "gif: only $images frames kept"
echo "gif: $images whole frames before the disk filled"
rm -f "$disk/clip.gif"

# 4. A screenshot on a full disk: nothing under its name, nothing half-written.
head -c 1M /dev/zero >"$disk/filler" 2>/dev/null || true
run shot "$demo" --dir "$assets" --video none --keys t --screenshot "$disk/shot.png"
status_is shot 3
said_once shot 'shot.png: No space left on device'
no_part_files shot
[ ! -e "$disk/shot.png" ] || fail "shot: a half-written shot.png"
echo "disk full: ok"
