#!/bin/sh
# Installs the build into a scratch DESTDIR under a chosen prefix and checks that the program,
# the menu entry and every icon land where a desktop looks for them.
# usage: install_test.sh CMAKE BUILD_DIR "SIZE..."
set -eu
cmake=$1 build=$2 sizes=$3
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
prefix=/opt/volantis-test
DESTDIR="$stage" "$cmake" --install "$build" --prefix "$prefix" >/dev/null
root="$stage$prefix"
fail() { echo "install_test: $*" >&2; exit 1; }
[ -x "$root/bin/volantis" ] || fail "bin/volantis missing or not executable"
desktop="$root/share/applications/volantis.desktop"
[ -f "$desktop" ] || fail "share/applications/volantis.desktop missing"
for line in '[Desktop Entry]' 'Type=Application' 'Name=Volantis' 'Exec=volantis' 'Icon=volantis' \
    'Categories=Game;'; do
    grep -qxF "$line" "$desktop" || fail "volantis.desktop lacks '$line'"
done
for size in $sizes; do
    icon="$root/share/icons/hicolor/${size}x${size}/apps/volantis.png"
    [ -f "$icon" ] || fail "icon ${size}x${size} missing"
    # PNG signature, then the IHDR width and height as big-endian words.
    head -c 8 "$icon" | od -An -tx1 | tr -d ' \n' | grep -qx 89504e470d0a1a0a ||
        fail "icon ${size}x${size} is not a PNG"
    dims=$(dd if="$icon" bs=1 skip=16 count=8 2>/dev/null | od -An -tu1 | tr -s ' ' | sed 's/^ //')
    expect="0 0 0 $size 0 0 0 $size"
    [ "$dims" = "$expect" ] || fail "icon ${size}x${size} measures '$dims'"
done
# Nothing escapes the prefix inside DESTDIR.
outside=$(find "$stage" -type f ! -path "$root/*" | head -1)
[ -z "$outside" ] || fail "installed outside the prefix: $outside"
echo "install_test: ok"
