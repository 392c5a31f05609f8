#!/bin/sh
# package.sh SOURCE BUILD -- scripts/package makes the .deb (in a folder of this test's
# own); the package lists the programs, the scene and background, the launcher, the icons
# from 16 to 256 pixels, the manual pages, the AppStream file and the Debian docs; its
# Depends come from dpkg-shlibdeps; lintian reports no error; the AppStream file is valid;
# unpacked into a folder, its y3d-demo run from elsewhere finds the scene and background
# beside it and draws what the build's own program draws.
set -eu
source_dir=$(realpath "$1") build=$(realpath "$2")

for tool in cpack dpkg-deb dpkg-shlibdeps lintian appstreamcli file help2man; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

Y3D_PACKAGE_BUILD="$work/build" Y3D_PACKAGE_OUT="$work/out" Y3D_JOBS=4 \
    "$source_dir/scripts/package" >"$work/package.log" 2>&1 ||
    { tail -n 40 "$work/package.log" >&2; fail "scripts/package"; }
set -- "$work"/out/y3d_*.deb
[ "$#" -eq 1 ] && [ -s "$1" ] || fail "no single y3d_*.deb in the output folder: $*"
deb=$1
case "$(basename "$deb")" in
    y3d_*_"$(dpkg --print-architecture)".deb) ;;
    *) fail "the package's name is not y3d_VERSION_ARCH.deb: $(basename "$deb")" ;;
esac

# The files.
dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' >"$work/files"
for f in /usr/bin/y3d-demo /usr/bin/y3d-scene /usr/bin/y3d-toolkit \
         /usr/share/y3d/teste.y3d /usr/share/y3d/fundo.bmp \
         /usr/share/applications/y3d-demo.desktop \
         /usr/share/man/man1/y3d-demo.1.gz /usr/share/man/man1/y3d-scene.1.gz \
         /usr/share/man/man1/y3d-toolkit.1.gz \
         /usr/share/doc/y3d/copyright /usr/share/doc/y3d/changelog.gz; do
    grep -qx "$f" "$work/files" || fail "not in the package: $f"
done
for size in 16 22 24 32 48 64 128 256; do
    grep -qx "/usr/share/icons/hicolor/${size}x${size}/apps/y3d-demo.png" "$work/files" ||
        fail "no ${size}x${size} icon"
done
metainfo=$(grep '^/usr/share/metainfo/.*\.metainfo\.xml$' "$work/files") ||
    fail "no AppStream metainfo file"
! grep -q -e '^/usr/local' -e 'y3d-icon' -e '_test$' "$work/files" ||
    fail "the package holds what it should not: $(grep -e '^/usr/local' -e 'y3d-icon' \
        -e '_test$' "$work/files")"

# Depends from the libraries that the programs link.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libsdl2 libpng16 libimagequant; do
    echo "$depends" | grep -q "$lib" || fail "Depends lacks $lib: $depends"
done

lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
! grep '^E:' "$work/lintian.log" || fail "lintian reports errors"

# Unpacked: the metainfo is valid, each icon has the size of its folder, and the program
# finds what it brought.
dpkg-deb -x "$deb" "$work/root"
appstreamcli validate --no-net "$work/root$metainfo" >"$work/appstream.log" 2>&1 ||
    { cat "$work/appstream.log" >&2; fail "appstreamcli validate"; }
for size in 16 22 24 32 48 64 128 256; do
    png="$work/root/usr/share/icons/hicolor/${size}x${size}/apps/y3d-demo.png"
    # the PNG signature, then IHDR's width and height
    want=$(printf '89504e470d0a1a0a0000000d49484452%08x%08x' "$size" "$size")
    od -An -tx1 -N 24 "$png" | tr -d ' \n' | grep -q "^$want$" ||
        fail "the ${size}x${size} icon is not ${size} x ${size}"
done
mkdir "$work/elsewhere"
keys='enter ~3'
(cd "$work/elsewhere" && "$work/root/usr/bin/y3d-demo" --video none --keys "$keys" \
    --screenshot shot.png) >"$work/unpacked.out" 2>"$work/unpacked.err" ||
    fail "the unpacked y3d-demo: exit status $? $(cat "$work/unpacked.err")"
grep -q "Conf: OK" "$work/unpacked.out" || fail "no scene read: $(cat "$work/unpacked.out")"
"$build/y3d-demo" --video none --keys "$keys" --dir "$build/assets" \
    --screenshot "$work/built.png" >"$work/built.out" 2>&1 || fail "the build's own run"
cmp -s "$work/unpacked.out" "$work/built.out" || fail "the unpacked program printed otherwise"
cmp -s "$work/elsewhere/shot.png" "$work/built.png" ||
    fail "the unpacked program drew otherwise (scene or background not found)"
"$work/root/usr/bin/y3d-scene" info "$work/root/usr/share/y3d/teste.y3d" >/dev/null ||
    fail "the packaged y3d-scene finds fault with the packaged scene"

echo "package: ok ($(basename "$deb"), $(wc -l <"$work/files") entries)"
