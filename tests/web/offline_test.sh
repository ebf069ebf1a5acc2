#!/usr/bin/env bash
# The page's offline copy in headless Chromium, served by scripts/serve-web.py: a build is kept
# whole or not at all (a damaged file at install keeps nothing and the old build goes on), and
# two copies of the page on one site keep their own.
#   tests/web/offline_test.sh WEB-DIR
# Needs node, Chromium, brotli and puppeteer-core (scripts/build-web.sh installs them); fails
# naming what is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
[ $# -eq 1 ] || { echo "usage: $0 WEB-DIR" >&2; exit 2; }
web=$(cd "$1" && pwd)
cache=${VOLANTIS_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/volantis-web}
tools="$cache/node-tools"

missing=()
command -v node >/dev/null || missing+=("node (apt-get install nodejs)")
command -v python3 >/dev/null || missing+=("python3 (apt-get install python3)")
command -v brotli >/dev/null || missing+=("brotli (apt-get install brotli)")
chromium=${CHROMIUM:-/usr/bin/chromium}
[ -x "$chromium" ] || missing+=("Chromium at $chromium (apt-get install chromium)")
[ -e "$tools/node_modules/puppeteer-core/package.json" ] ||
  missing+=("puppeteer-core in $tools (scripts/build-web.sh installs it)")
for f in volantis.js volantis.wasm volantis.data mp4-muxer.js icon-192.png \
  icon-maskable-512.png; do
  [ -s "$web/$f" ] || missing+=("$web/$f (build it with scripts/build-web.sh $1)")
done
if [ ${#missing[@]} -gt 0 ]; then
  printf 'offline test: missing %s\n' "${missing[@]}" >&2
  exit 1
fi

# Three builds of the same program, each packed where the test wants it: as built, and two
# "rebuilds" with one line added to the script.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/site" "$work/profile" "$work/icons"
for build in first second third; do
  mkdir "$work/$build"
  cp "$web/volantis.js" "$web/volantis.wasm" "$web/volantis.data" "$web/mp4-muxer.js" "$work/$build/"
done
echo ';window.volantisRebuilt = "second";' >>"$work/second/volantis.js"
echo ';window.volantisRebuilt = "third";' >>"$work/third/volantis.js"
for icon in "$web"/icon-*.png; do
  size=${icon##*/icon-}
  size=${size%.png}
  case "$size" in
    maskable-*) dir=$size ;;
    *) dir=${size}x$size ;;
  esac
  mkdir "$work/icons/$dir"
  cp "$icon" "$work/icons/$dir/volantis.png"
done

NODE_PATH="$tools/node_modules" CHROMIUM="$chromium" PROFILE="$work/profile" WORK="$work" \
  PACK="$top/app/web/pack_folder.py" SERVE="$top/scripts/serve-web.py" \
  node "$here/offline_test.cjs"
