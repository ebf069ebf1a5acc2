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
. "$here/harness.sh"
web_harness "offline test"
web_need_browser
command -v brotli >/dev/null || missing+=("brotli (apt-get install brotli)")
web_need_files "$web" "$1" volantis.js volantis.wasm volantis.data mp4-muxer.js icon-192.png \
  icon-maskable-512.png
web_check_missing

# Three builds of the same program, each packed where the test wants it: as built, and two
# "rebuilds" with one line added to the script.
web_work
mkdir "$work/site" "$work/profile" "$work/icons"
for build in first second third; do
  mkdir "$work/$build"
  cp "$web/volantis.js" "$web/volantis.wasm" "$web/volantis.data" "$web/mp4-muxer.js" "$work/$build/"
done
echo ';window.volantisRebuilt = "second";' >>"$work/second/volantis.js"
echo ';window.volantisRebuilt = "third";' >>"$work/third/volantis.js"
web_icons "$web" "$work/icons"

NODE_PATH="$tools/node_modules" CHROMIUM="$chromium" PROFILE="$work/profile" WORK="$work" \
  PACK="$top/app/web/pack_folder.py" SERVE="$top/scripts/serve-web.py" \
  node "$here/offline_test.cjs"
