#!/bin/sh
# Builds the Debian package from the build directory with cpack and checks its name, its control
# fields (Depends computed from the linked libraries, the fonts the overlay looks for), its file
# list, and, unpacked, the same installed tree an install makes.
# usage: deb_test.sh CPACK BUILD_DIR VERSION "SIZE..."
set -eu
cpack=$1 build=$2 version=$3 sizes=$4
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "deb_test: $*" >&2; exit 1; }
for tool in dpkg-deb dpkg-shlibdeps; do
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
for path in ./usr/bin/volantis ./usr/share/applications/volantis.desktop \
    ./usr/share/man/man6/volantis.6.gz; do
    grep -qxF "$path" "$work/files" || fail "the package lacks $path"
done
stray=$(grep -v '^\./usr/' "$work/files" | grep -vx '\./' || true)
[ -z "$stray" ] || fail "the package carries files outside /usr: $stray"

dpkg-deb -x "$deb" "$work/root"
"$here/check_installed.sh" "$work/root/usr" "$sizes"
echo "deb_test: $(basename "$deb") ok"
