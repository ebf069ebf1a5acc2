#!/usr/bin/env bash
# The page's Clip button in headless Chromium: the golden flight watched and made a WebM clip
# (read back with ffprobe and ffmpeg: its frames, size and rate; two of its pictures against the
# game's frames and its sound against the desktop's mix, both from volantis-replay, starting and
# ending with the pictures), the MP4 likewise and made by taps on three phones, a clip stopped
# half-way leaving nothing, and a page without WebCodecs telling why.
#   tests/web/clip_test.sh WEB-DIR
# Needs node, Chromium, puppeteer-core (scripts/build-web.sh) and ffprobe (Debian's ffmpeg,
# scripts/install-deps.sh); fails naming what is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
[ $# -eq 1 ] || { echo "usage: $0 WEB-DIR" >&2; exit 2; }
web=$(cd "$1" && pwd)
cache=${VOLANTIS_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/volantis-web}
tools="$cache/node-tools"
chromium=${CHROMIUM:-/usr/bin/chromium}
missing=()
command -v node >/dev/null || missing+=("node (apt-get install nodejs)")
command -v ffprobe >/dev/null || missing+=("ffprobe (apt-get install ffmpeg)")
[ -x "$chromium" ] || missing+=("Chromium at $chromium (apt-get install chromium)")
[ -e "$tools/node_modules/puppeteer-core/package.json" ] ||
  missing+=("puppeteer-core in $tools (scripts/build-web.sh installs it)")
for f in index.html volantis.js volantis.wasm clip.js mp4-muxer.js; do
  [ -s "$web/$f" ] || missing+=("$web/$f (build it with scripts/build-web.sh $1)")
done
# The game's own frames and sound of the golden flight, from the desktop's headless replay
# (./test.sh builds it before this test).
replay=${VOLANTIS_REPLAY:-}
for candidate in "$top/build/volantis-replay" "$top/build-play-werror/volantis-replay"; do
  [ -n "$replay" ] || [ ! -x "$candidate" ] || replay=$candidate
done
[ -n "$replay" ] || missing+=("the desktop volantis-replay in build/ (or VOLANTIS_REPLAY=PATH)")
desktop=${replay%-replay}
if [ ${#missing[@]} -gt 0 ]; then
  printf 'clip test: missing %s\n' "${missing[@]}" >&2
  exit 1
fi

work=$(mktemp -d)
server=
cleanup() {
  [ -z "$server" ] || kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/profile" "$work/downloads"
mkdir "$work/config"
golden_link=$(XDG_CONFIG_HOME="$work/config" SDL_VIDEODRIVER=dummy "$desktop" --share "$top/tests/golden/flight.input")
# The clip's first picture is tick 1's, picture 375 tick 1501's (every fourth tick).
ALSOFT_DRIVERS=null SDL_VIDEODRIVER=dummy "$replay" --ticks 3000 --input "$top/tests/golden/flight.input" \
  --frame 1="$work/tick1.png" --frame 1501="$work/tick1501.png" --audio "$work/sound.wav" \
  --audio-rate 48000 >/dev/null
python3 -u -m http.server 0 --bind 127.0.0.1 -d "$web" >"$work/server.log" 2>&1 &
server=$!
port=
for _ in $(seq 100); do
  port=$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$work/server.log" | head -n1)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "clip test: the web server did not start:"; cat "$work/server.log"; exit 1; } >&2

NODE_PATH="$tools/node_modules" CHROMIUM="$chromium" PROFILE="$work/profile" \
  CLIP_KEEP="${CLIP_KEEP:-}" GOLDEN_LINK="$golden_link" GAME="$work" DOWNLOADS="$work/downloads" FLIGHT="$top/tests/golden/flight.input" \
  node "$here/clip_test.cjs" "http://127.0.0.1:$port"
