#!/bin/sh
# scene_full_disk.sh Y3D_SCENE -- y3d-scene on a full disk: a tiny tmpfs in a mount namespace
# of its own. Each command fails with a message naming its file, exit status 1, and leaves
# neither its output nor a temporary file behind. Needs root (unshare, mount): 77 otherwise.
set -u
scene=$1
[ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null || { echo "needs root and unshare"; exit 77; }
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
"$scene" new "$work/src" || { echo "new outside the full disk failed"; exit 1; }
"$scene" export "$work/src/teste.y3d" "$work/ex" || exit 1

unshare -m sh -s "$scene" "$work" <<'INNER'
set -u
scene=$1 work=$2
disk=$work/disk
mkdir "$disk"
# room for the scene file (25,989 bytes) but not for the background (65,078)
mount -t tmpfs -o size=40k tmpfs "$disk" 2>/dev/null || { echo "no tmpfs"; exit 77; }
fail=0
check() {  # check NAME STATUS MESSAGE FILE...
    name=$1 status=$2 message=$3; shift 3
    if [ "$status" -ne 1 ]; then echo "$name: exit status $status, not 1"; fail=1; fi
    case $message in
        *"$disk"*) ;;
        *) echo "$name: the message names no file on the disk: $message"; fail=1 ;;
    esac
    for f in "$@"; do
        if [ -e "$f" ]; then echo "$name: $f left behind"; fail=1; fi
    done
    if ls -A "$disk" "$disk"/* 2>/dev/null | grep -q '^\..*\.part$'; then
        echo "$name: a temporary file left behind"; fail=1
    fi
}

msg=$("$scene" new "$disk/a" 2>&1); check new $? "$msg" "$disk/a/teste.y3d" "$disk/a/fundo.bmp"
rm -rf "$disk/a"

# a full disk, a byte at a time: fill it, then ask for one file more
head -c 36k /dev/zero > "$disk/filler" 2>/dev/null
msg=$("$scene" build --textures "$work/ex/textures.png" -o "$disk/teste.y3d" 2>&1)
check build $? "$msg" "$disk/teste.y3d"
msg=$("$scene" export "$work/src/teste.y3d" "$disk/ex" 2>&1)
check export $? "$msg" "$disk/ex/textures.png" "$disk/ex/palette.raw" "$disk/ex/object.txt"
umount "$disk"
exit $fail
INNER
