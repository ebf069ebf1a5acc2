#!/bin/sh
# Builds the Debian package from the build directory with cpack and checks its name, its control
# fields (Depends computed from the linked libraries, the fonts the overlay looks for), its file
# list, Debian's own checker (lintian: no error, no warning, and only the informational tags
# listed with their reasons in lintian-info-tags), and, unpacked, the same installed tree an
# install makes.
# usage: deb_test.sh CPACK BUILD_DIR VERSION "SIZE..."
set -eu
cpack=$1 build=$2 version=$3 sizes=$4
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "deb_test: $*" >&2; exit 1; }
for tool in dpkg-deb dpkg-shlibdeps lintian; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps.sh test)"
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build" && "$cpack" -G DEB -B "$work/out") >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb="$work/out/volantis_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { ls "$work/out" >&2; fail "no $(basename "$deb") made"; }
[ "$(find "$work/out" -maxdepth 1 -name '*.deb' | wc -l)" = 1 ] || fail "more than one package made"

dpkg-deb -I "$deb"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = volantis ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Section)" = games ] || fail "Section is '$(field Section)'"
depends=$(field Depends)
# Names as dpkg-shlibdeps writes them, each with the version the linked symbols need.
for lib in libc6 libsdl2-2.0-0 libsdl2-ttf-2.0-0 libopenal1; do
    printf '%s\n' "$depends" | grep -Eq "(^|, )$lib \(>= [^)]+\)" ||
        fail "Depends does not name $lib with a version: $depends"
done
printf '%s\n' "$depends" | grep -Eq "(^|, )fonts-dejavu-core( \||,|$)" ||
    fail "Depends names no sans font for the overlay: $depends"
[ "$(field Recommends)" = fonts-wine ] || fail "Recommends is '$(field Recommends)', not fonts-wine"

dpkg-deb -c "$deb" | awk '{ print $6 }' >"$work/files"
for path in ./usr/games/volantis ./usr/share/applications/volantis.desktop \
    ./usr/share/man/man6/volantis.6.gz ./usr/share/doc/volantis/copyright \
    ./usr/share/doc/volantis/changelog.Debian.gz ./usr/share/metainfo/org.example.volantis.metainfo.xml; do
    grep -qxF "$path" "$work/files" || fail "the package lacks $path"
done
stray=$(grep -v '^\./usr/' "$work/files" | grep -vx '\./' || true)
[ -z "$stray" ] || fail "the package carries files outside /usr: $stray"

# Every tag lintian shows, informational ones included; each must be an informational one whose
# reason is written down in lintian-info-tags. Exit code 2 is lintian failing to check at all.
rc=0
lintian --display-info --no-tag-display-limit "$deb" >"$work/lintian.txt" 2>&1 || rc=$?
[ "$rc" -le 1 ] || { cat "$work/lintian.txt" >&2; fail "lintian could not check the package"; }
bad=$(grep -E '^[EW]: ' "$work/lintian.txt" || true)
[ -z "$bad" ] || fail "lintian reports:
$bad"
# An entry is a tag, allowed wherever it is, or a tag with the one context it is allowed in.
sed -n 's/^\([a-z0-9-][^#]*[^# ]\) *#.*/\1/p' "$here/lintian-info-tags" >"$work/allowed"
unexplained=$(grep -E '^I: ' "$work/lintian.txt" | sed 's/^I: [^ ]*: //' |
  while read -r tag context; do
    grep -qxF -e "$tag" -e "$tag $context" "$work/allowed" || echo "$tag $context"
  done)
[ -z "$unexplained" ] || fail "lintian's informational tags without a reason in lintian-info-tags: $unexplained"

dpkg-deb -x "$deb" "$work/root"
gzip -dc "$work/root/usr/share/doc/volantis/changelog.Debian.gz" | head -n 1 | grep -qF "volantis ($version)" ||
    fail "the change log's last entry is not for version $version"
# The game is hardened and stripped: PIE, relocations read-only and bound at start-up, no symbols.
game="$work/root/usr/games/volantis"
file -b "$game" | grep -q 'pie executable' || fail "the game is not a position-independent executable"
file -b "$game" | grep -q ', stripped' || fail "the game is not stripped"
readelf -d "$game" | grep -q 'BIND_NOW' || fail "the game is not linked with -z now"
readelf -lW "$game" | grep -q 'GNU_RELRO' || fail "the game is not linked with relro"
readelf -sW --dyn-syms "$game" | grep -q '__[a-z_]*_chk@' || fail "the game calls no fortified function"
"$here/check_installed.sh" "$work/root/usr" "$sizes"
echo "deb_test: $(basename "$deb") ok"
