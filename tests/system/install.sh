#!/bin/sh
# install.sh BUILD MAN -- cmake --install into a temporary staging folder (DESTDIR), then
# the installed y3d-demo run from a folder without teste.y3d finds the scene and background
# installed with it; the launcher is valid and names an installed icon and program; each
# program has a manual page that man reads without a warning, with each option of --help
# apart from its text (MAN = 1 when help2man made them).
set -eu
build=$(realpath "$1") man_pages=$2

for tool in desktop-file-validate man; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$work/stage" cmake --install "$build" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; fail "cmake --install"; }
demo=$(find "$work/stage" -path '*/bin/y3d-demo' | head -n 1)
[ -n "$demo" ] || fail "no bin/y3d-demo installed"
prefix=$(dirname "$(dirname "$demo")")
share="$prefix/share"
for f in y3d/teste.y3d y3d/fundo.bmp applications/y3d-demo.desktop \
         icons/hicolor/64x64/apps/y3d-demo.png; do
    [ -s "$share/$f" ] || fail "not installed: share/$f"
done
for p in y3d-scene y3d-toolkit; do [ -x "$prefix/bin/$p" ] || fail "not installed: bin/$p"; done

# The installed scene, from a folder that has none: the same run, the same last frame, as
# with --dir on the build's own assets.
mkdir "$work/elsewhere" "$work/own"
keys='enter ~3'
(cd "$work/elsewhere" && "$demo" --video none --keys "$keys" --screenshot shot.png) \
    >"$work/installed.out" 2>"$work/installed.err" || fail "installed run: exit status $?"
"$build/y3d-demo" --video none --keys "$keys" --dir "$build/assets" \
    --screenshot "$work/built.png" >"$work/built.out" 2>&1 || fail "build's run"
grep -q "Conf: OK" "$work/installed.out" || fail "no scene read: $(cat "$work/installed.out")"
cmp -s "$work/installed.out" "$work/built.out" || fail "the installed run printed otherwise"
cmp -s "$work/elsewhere/shot.png" "$work/built.png" ||
    fail "the installed run drew otherwise (scene or background not found)"
[ -z "$(ls "$share/y3d" | grep -v -e '^teste.y3d$' -e '^fundo.bmp$')" ] ||
    fail "the run wrote into the installed folder"

# A current folder's own teste.y3d comes first (here a short one, which the loader refuses).
printf 'short' >"$work/own/teste.y3d"
status=0
(cd "$work/own" && "$demo" --video none --keys "$keys") >/dev/null 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "a teste.y3d in the current folder was not the one read ($status)"

# --help, and so the manual page made from it at build time, names the installed scene's
# folder from the program's own, which holds for this staged copy too.
"$demo" --help >"$work/help.txt" || fail "--help"
data_from_bin() {
    tr -s ' \n' ' ' <"$1" |
        sed -n 's/.*in the folder \([^ ]*\) from the one that holds y3d-demo.*/\1/p'
}
rel=$(data_from_bin "$work/help.txt")
[ -n "$rel" ] || fail "--help does not say where the installed scene is: $(cat "$work/help.txt")"
[ "$(realpath "$prefix/bin/$rel")" = "$(realpath "$share/y3d")" ] ||
    fail "--help names $rel from bin/, not share/y3d"

# The launcher.
desktop="$share/applications/y3d-demo.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -s "$share/icons/hicolor/64x64/apps/$icon.png" ] || fail "Icon=$icon is not installed"
exe=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$prefix/bin/$exe" ] || fail "Exec=$exe is not installed"
# 64 × 64 RGBA PNG: the signature, then IHDR's width, height, depth 8 and colour type 6.
od -An -tx1 -N 26 "$share/icons/hicolor/64x64/apps/$icon.png" | tr -d ' \n' |
    grep -q '^89504e470d0a1a0a0000000d4948445200000040000000400806$' ||
    fail "the icon is not a 64x64 RGBA PNG"

if [ "$man_pages" = 1 ]; then
    for p in y3d-demo y3d-scene y3d-toolkit; do
        page="$share/man/man1/$p.1"
        [ -s "$page" ] || fail "no manual page for $p"
        MANWIDTH=80 man --warnings -l "$page" >"$work/man.txt" 2>"$work/man.err" ||
            fail "man -l $page"
        [ ! -s "$work/man.err" ] || fail "man warns on $p.1: $(cat "$work/man.err")"
        grep -q "^NAME" "$work/man.txt" && grep -Eq "^ *$p +- " "$work/man.txt" ||
            fail "$p.1 has no NAME line"
        grep -q -- "--help" "$work/man.txt" || fail "$p.1 does not hold the --help text"
        if [ "$p" = y3d-demo ]; then
            col -bx <"$work/man.txt" >"$work/man.plain"
            [ "$(data_from_bin "$work/man.plain")" = "$rel" ] ||
                fail "y3d-demo.1 does not name the installed scene's folder as --help does"
        fi
        # Each option of --help ("  --name ARG" and two spaces or a line end before its
        # text) is a heading of its own in the page: an option with one space before its
        # text runs into it, and the whole line fails to match.
        col -bx <"$work/man.txt" >"$work/man.plain"
        "$(dirname "$demo")/$p" --help | sed -n 's/^  \(--[^ ].*\)/\1/p' |
            sed 's/  .*//' >"$work/options.txt"
        [ -s "$work/options.txt" ] || fail "$p --help lists no option"
        while IFS= read -r option; do
            awk -v o="$option" 'substr($0, 1, 7 + length(o)) == "       " o &&
                                (length($0) == 7 + length(o) ||
                                 substr($0, 8 + length(o), 2) == "  ") { found = 1 }
                                END { exit !found }' "$work/man.plain" ||
                fail "$p.1 runs the option '$option' into its text"
        done <"$work/options.txt"
    done
    man_note="three manual pages"
else
    man_note="no manual pages (help2man missing at configure time)"
fi
echo "install: ok ($prefix; $man_note)"
