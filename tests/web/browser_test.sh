#!/usr/bin/env bash
# Plays the web build in headless Chromium: serves the folder on 127.0.0.1, flies with keys pressed
# in the page, and replays the golden flight's script in the page, comparing every tick's trace
# row and frame hash with the goldens the desktop build wrote.
#   tests/web/browser_test.sh WEB-DIR
# Needs node, Chromium and puppeteer-core (installed by scripts/build-web.sh); fails naming what
# is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
[ $# -eq 1 ] || { echo "usage: $0 WEB-DIR" >&2; exit 2; }
web=$(cd "$1" && pwd)
. "$here/harness.sh"
web_harness "browser test"
web_need_browser
web_need_files "$web" "$1" index.html volantis.js volantis.wasm volantis.data sw.js \
  manifest.webmanifest icon-192.png
# The golden flight's link, as the desktop's `volantis --share` makes it (./test.sh builds the
# desktop program before this test).
desktop=${VOLANTIS:-}
for candidate in "$top/build/volantis" "$top/build-play-werror/volantis"; do
  [ -n "$desktop" ] || [ ! -x "$candidate" ] || desktop=$candidate
done
[ -n "$desktop" ] || missing+=("the desktop volantis in build/ or build-play-werror/ (or VOLANTIS=PATH), for --share")
web_check_missing

# The served folder: the build, and the golden flight's script beside it.
web_work
mkdir "$work/site" "$work/profile"
for f in "$web"/*; do ln -s "$f" "$work/site/"; done
cp "$top/tests/golden/flight.input" "$work/site/flight.input"
# The offline checks run on a folder of their own (site/offline), packed anew from the build's
# files, and then from a "rebuild": the same program with one line added to its script.
mkdir "$work/program" "$work/rebuilt" "$work/icons"
for f in volantis.js volantis.wasm volantis.data mp4-muxer.js; do
  cp "$web/$f" "$work/program/$f"
  cp "$web/$f" "$work/rebuilt/$f"
done
echo ';window.volantisRebuilt = true;' >>"$work/rebuilt/volantis.js"
web_icons "$web" "$work/icons"

mkdir "$work/config"
golden_link=$(XDG_CONFIG_HOME="$work/config" SDL_VIDEODRIVER=dummy "$desktop" --share "$top/tests/golden/flight.input")
case "$golden_link" in
  '#flight='*) ;;
  *) echo "browser test: $desktop --share gave '$golden_link', not #flight=CODE" >&2; exit 1 ;;
esac

web_serve "$work/site"

# What the test keeps: a screenshot of each touch layout.
shots=${BROWSER_TEST_OUTPUT:-$web-test}
mkdir -p "$shots"
echo "browser test: screenshots in $shots"

NODE_PATH="$tools/node_modules" CHROMIUM="$chromium" PROFILE="$work/profile" SHOTS="$shots" \
  SERVER_LOG="$work/server.log" GOLDEN_LINK="$golden_link" PACK="$top/app/web/pack_folder.py" CHECK_PICTURE="$top/tests/e2e/check_picture.py" WORK="$work" WEB="$web" \
  node "$here/browser_test.cjs" "http://127.0.0.1:$port" "$top/tests/golden"

# The timeline's checks, with a busy 10-minute flight's link for its jump times: the gun always
# firing and a turn or speed key changing five times a second.
awk 'BEGIN { srand(11); print "1-120000 32";
             for (t = 1; t <= 120000; t += 40) print t "-" t + 39 " " (37 + int(rand() * 2) * 2) }' \
  >"$work/ten-minutes.input"
ten_link=$(XDG_CONFIG_HOME="$work/config" SDL_VIDEODRIVER=dummy "$desktop" --share "$work/ten-minutes.input")
NODE_PATH="$tools/node_modules" CHROMIUM="$chromium" PROFILE="$work/profile" \
  GOLDEN_LINK="$golden_link" TEN_MINUTE_LINK="$ten_link" \
  node "$here/timeline_test.cjs" "http://127.0.0.1:$port" "$top/tests/golden"
