#!/bin/sh
# Checks an installed tree (the prefix, e.g. /usr, inside a staging folder): the program starts
# from games/, the menu entry is valid, every icon is a PNG of its size with a transparent
# background, the manual page formats without a warning, the AppStream description passes
# appstreamcli's pedantic check, and the copyright file and change log are there.
# usage: check_installed.sh ROOT "SIZE..."
set -eu
root=$1 sizes=$2
fail() { echo "check_installed: $*" >&2; exit 1; }
for tool in desktop-file-validate identify groff appstreamcli; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps.sh test)"
done
[ -n "$sizes" ] || fail "no icon sizes to check"

game="$root/games/volantis"
[ -x "$game" ] || fail "games/volantis missing or not executable"
[ ! -e "$root/bin/volantis" ] || fail "bin/volantis installed besides games/volantis"
# The installed program loads its libraries and starts: without a display it says how to run it
# and ends with exit code 1.
rc=0
err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ALSOFT_DRIVERS=null timeout 20 "$game" 2>&1 >/dev/null) ||
    rc=$?
[ "$rc" = 1 ] || fail "games/volantis without a display ended with $rc, not 1: $err"
case "$err" in *xvfb-run*) ;; *) fail "games/volantis without a display said: $err" ;; esac

desktop="$root/share/applications/volantis.desktop"
[ -f "$desktop" ] || fail "share/applications/volantis.desktop missing"
for line in '[Desktop Entry]' 'Type=Application' 'Name=Volantis' 'Exec=volantis' 'Icon=volantis' \
    'Categories=Game;ActionGame;'; do
    grep -qxF "$line" "$desktop" || fail "volantis.desktop lacks '$line'"
done
# Errors, warnings and hints alike: the entry is meant to be clean.
grep -Eqx 'Keywords=([a-z]+;){3,}' "$desktop" || fail "volantis.desktop has no keywords"
verdict=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $verdict"
[ -z "$verdict" ] || fail "desktop-file-validate: $verdict"

# Infos and pedantic remarks alike: the description is meant to be clean.
metainfo="$root/share/metainfo/org.example.volantis.metainfo.xml"
[ -f "$metainfo" ] || fail "share/metainfo/org.example.volantis.metainfo.xml missing"
[ "$(find "$root/share/metainfo" -type f | wc -l)" = 1 ] || fail "more than one file in share/metainfo"
verdict=$(appstreamcli validate --no-net --pedantic --no-color "$metainfo" 2>&1) ||
    fail "appstreamcli validate: $verdict"
[ "$verdict" = "✔ Validation was successful." ] || fail "appstreamcli validate: $verdict"
for part in '<id>org.example.volantis</id>' '<launchable type="desktop-id">volantis.desktop</launchable>' \
    '<binary>volantis</binary>' '<project_license>MIT</project_license>' '<content_rating' \
    '<image>https://' '<release version="'; do
    grep -qF "$part" "$metainfo" || fail "the metainfo lacks $part"
done
grep -q '<release version="@' "$metainfo" && fail "the metainfo's release version was not filled in"

doc="$root/share/doc/volantis"
head -n 1 "$doc/copyright" 2>/dev/null |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "share/doc/volantis/copyright is missing or not in the machine-readable format"
grep -qx 'License: Expat' "$doc/copyright" || fail "the copyright file names no Expat (MIT) licence"
gzip -t "$doc/changelog.Debian.gz" 2>/dev/null || fail "share/doc/volantis/changelog.Debian.gz missing or broken"
gzip -dc "$doc/changelog.Debian.gz" | head -n 1 | grep -Eq '^volantis \([0-9][^)]*\) unstable; urgency=' ||
    fail "the change log does not start with a volantis entry"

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
for word in SDL_VIDEODRIVER ALSOFT_DRIVERS Escape XDG_CONFIG_HOME XDG_STATE_HOME SDL_GAMECONTROLLERCONFIG \
    F12 Pause --play --continue --timedemo; do
    printf '%s\n' "$text" | grep -qw -- "$word" || fail "the manual page does not mention $word"
done
echo "check_installed: program, menu entry, $count icons and manual page ok"
