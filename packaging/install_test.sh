#!/bin/sh
# Installs the build into a scratch DESTDIR under a chosen prefix and checks that the program,
# the menu entry, every icon and the manual page land where a desktop looks for them.
# usage: install_test.sh CMAKE BUILD_DIR "SIZE..."
set -eu
cmake=$1 build=$2 sizes=$3
here=$(cd "$(dirname "$0")" && pwd)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
prefix=/opt/volantis-test
DESTDIR="$stage" "$cmake" --install "$build" --prefix "$prefix" >/dev/null
root="$stage$prefix"
"$here/check_installed.sh" "$root" "$sizes"
# Nothing escapes the prefix inside DESTDIR.
outside=$(find "$stage" -type f ! -path "$root/*" | head -1)
[ -z "$outside" ] || { echo "install_test: installed outside the prefix: $outside" >&2; exit 1; }
echo "install_test: ok"
