#!/bin/sh
# Checks an installed tree (the prefix, e.g. /usr, inside a staging folder): the program starts,
# the menu entry is valid, every icon is a PNG of its size with a transparent background, and the
# manual page formats without a warning.
# usage: check_installed.sh ROOT "SIZE..."
set -eu
root=$1 sizes=$2
fail() { echo "check_installed: $*" >&2; exit 1; }
for tool in desktop-file-validate identify groff; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps.sh test)"
done
[ -n "$sizes" ] || fail "no icon sizes to check"

game="$root/bin/volantis"
[ -x "$game" ] || fail "bin/volantis missing or not executable"
# The installed program loads its libraries and starts: without a display it says how to run it
# and ends with exit code 1.
rc=0
err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ALSOFT_DRIVERS=null timeout 20 "$game" 2>&1 >/dev/null) ||
    rc=$?
[ "$rc" = 1 ] || fail "bin/volantis without a display ended with $rc, not 1: $err"
case "$err" in *xvfb-run*) ;; *) fail "bin/volantis without a display said: $err" ;; esac

desktop="$root/share/applications/volantis.desktop"
[ -f "$desktop" ] || fail "share/applications/volantis.desktop missing"
for line in '[Desktop Entry]' 'Type=Application' 'Name=Volantis' 'Exec=volantis' 'Icon=volantis' \
    'Categories=Game;'; do
    grep -qxF "$line" "$desktop" || fail "volantis.desktop lacks '$line'"
done
# Errors, warnings and hints alike: the entry is meant to be clean.
verdict=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $verdict"
[ -z "$verdict" ] || fail "desktop-file-validate: $verdict"

count=0
for size in $sizes; do
    icon="$root/share/icons/hicolor/${size}x${size}/apps/volantis.png"
    [ -f "$icon" ] || fail "icon ${size}x${size} missing"
    # PNG signature, then the IHDR width and height as big-endian words.
    head -c 8 "$icon" | od -An -tx1 | tr -d ' \n' | grep -qx 89504e470d0a1a0a ||
        fail "icon ${size}x${size} is not a PNG"
    dims=$(dd if="$icon" bs=1 skip=16 count=8 2>/dev/null | od -An -tu1 | tr -s ' ' | sed 's/^ //')
    [ "$dims" = "0 0 0 $size 0 0 0 $size" ] || fail "icon ${size}x${size} measures '$dims'"
    # An alpha channel, the corner (background) fully transparent, the aircraft fully opaque in
    # the middle, and both kinds of pixel present.
    found=$(identify -format '%[channels] %[fx:p{0,0}.a] %[fx:p{w/2,h/2}.a] %[fx:mean.a>0.2 && mean.a<0.9]' "$icon")
    [ "$found" = "srgba 0 1 1" ] ||
        fail "icon ${size}x${size}: channels, corner alpha, centre alpha, mixed = '$found', not 'srgba 0 1 1'"
    count=$((count + 1))
done
installed=$(find "$root/share/icons" -type f | wc -l)
[ "$installed" = "$count" ] || fail "$installed icon files installed, $count sizes expected"

manual="$root/share/man/man6/volantis.6.gz"
[ -f "$manual" ] || fail "share/man/man6/volantis.6.gz missing"
gzip -t "$manual" || fail "volantis.6.gz is not a valid gzip file"
warnings=$(gzip -dc "$manual" | groff -man -ww -z -Tutf8 2>&1) || fail "groff failed: $warnings"
[ -z "$warnings" ] || fail "the manual page formats with warnings: $warnings"
text=$(gzip -dc "$manual" | groff -man -Tutf8 -P-cbou 2>/dev/null)
for heading in NAME SYNOPSIS DESCRIPTION KEYS CONTROLLERS OPTIONS 'EXIT STATUS' FILES ENVIRONMENT; do
    printf '%s\n' "$text" | grep -qx "$heading" || fail "the manual page has no $heading section"
done
for word in SDL_VIDEODRIVER ALSOFT_DRIVERS Escape XDG_CONFIG_HOME XDG_STATE_HOME SDL_GAMECONTROLLERCONFIG; do
    printf '%s\n' "$text" | grep -qw "$word" || fail "the manual page does not mention $word"
done
echo "check_installed: program, menu entry, $count icons and manual page ok"
