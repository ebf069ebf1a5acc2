#!/usr/bin/env bash
# Time and size of the page's clips (the Clip button in headless Chromium): the golden 15-second
# flight and a minute of the circling, firing flight, watched and made WebM and MP4, with
# Chromium and all its processes held to two cores (taskset, inherited) or to the cores given.
# Usage: bench/page_clip_time.sh WEB-DIR [CORES [ROUNDS]]   (CORES as taskset -c takes them: 2,3)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 1 ] || { echo "usage: $0 WEB-DIR [CORES [ROUNDS]]" >&2; exit 2; }
web=$(cd "$1" && pwd) cores=${2:-2,3} rounds=${3:-3}
cache=${VOLANTIS_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/volantis-web}
work=$(mktemp -d)
server=
cleanup() {
  [ -z "$server" ] || kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
printf '# A minute of the circling flight\n1-12000 39,32\n' >"$work/minute.input"
python3 -u -m http.server 0 --bind 127.0.0.1 -d "$web" >"$work/server.log" 2>&1 &
server=$!
port=
for _ in $(seq 100); do
  port=$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$work/server.log" | head -n1)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "the web server did not start" >&2; exit 1; }
NODE_PATH="$cache/node-tools/node_modules" CHROMIUM=${CHROMIUM:-/usr/bin/chromium} ROUNDS="$rounds" \
  CORES="$cores" PROFILE="$work/profile" \
  taskset -c "$cores" node "$here/bench/page_clip_time.cjs" "http://127.0.0.1:$port" \
  "golden=$here/tests/golden/flight.input" "minute=$work/minute.input"
