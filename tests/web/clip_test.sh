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
. "$here/harness.sh"
web_harness "clip test"
web_need_browser
command -v ffprobe >/dev/null || missing+=("ffprobe (apt-get install ffmpeg)")
web_need_files "$web" "$1" index.html volantis.js volantis.wasm clip.js mp4-muxer.js
# The game's own frames and sound of the golden flight, from the desktop's headless replay
# (./test.sh builds it before this test).
replay=${VOLANTIS_REPLAY:-}
for candidate in "$top/build/volantis-replay" "$top/build-play-werror/volantis-replay"; do
  [ -n "$replay" ] || [ ! -x "$candidate" ] || replay=$candidate
done
[ -n "$replay" ] || missing+=("the desktop volantis-replay in build/ (or VOLANTIS_REPLAY=PATH)")
desktop=${replay%-replay}
web_check_missing

web_work
mkdir "$work/profile" "$work/downloads"
mkdir "$work/config"
golden_link=$(XDG_CONFIG_HOME="$work/config" SDL_VIDEODRIVER=dummy "$desktop" --share "$top/tests/golden/flight.input")
# The clip's first picture is tick 1's, picture 375 tick 1501's (every fourth tick).
ALSOFT_DRIVERS=null SDL_VIDEODRIVER=dummy "$replay" --ticks 3000 --input "$top/tests/golden/flight.input" \
  --frame 1="$work/tick1.png" --frame 1501="$work/tick1501.png" --audio "$work/sound.wav" \
  --audio-rate 48000 >/dev/null
web_serve "$web"

NODE_PATH="$tools/node_modules" CHROMIUM="$chromium" PROFILE="$work/profile" \
  CLIP_KEEP="${CLIP_KEEP:-}" GOLDEN_LINK="$golden_link" GAME="$work" DOWNLOADS="$work/downloads" FLIGHT="$top/tests/golden/flight.input" \
  node "$here/clip_test.cjs" "http://127.0.0.1:$port"
