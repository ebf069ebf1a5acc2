#!/usr/bin/env bash
# Time and size of the page's clips (the Clip button in headless Chromium): the golden 15-second
# flight and a minute of the circling, firing flight, watched and made WebM and MP4, with
# Chromium and all its processes held to two cores (taskset, inherited) or to the cores given.
# Usage: bench/page_clip_time.sh WEB-DIR [CORES [ROUNDS]]   (CORES as taskset -c takes them: 2,3)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 1 ] || { echo "usage: $0 WEB-DIR [CORES [ROUNDS]]" >&2; exit 2; }
web=$(cd "$1" && pwd) cores=${2:-2,3} rounds=${3:-3}
. "$here/tests/web/harness.sh"
web_harness "page clip time"
web_need_browser
web_check_missing
web_work
printf '# A minute of the circling flight\n1-12000 39,32\n' >"$work/minute.input"
web_serve "$web"
NODE_PATH="$tools/node_modules" CHROMIUM="$chromium" ROUNDS="$rounds" \
  CORES="$cores" PROFILE="$work/profile" \
  taskset -c "$cores" node "$here/bench/page_clip_time.cjs" "http://127.0.0.1:$port" \
  "golden=$here/tests/golden/flight.input" "minute=$work/minute.input"
