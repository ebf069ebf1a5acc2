#!/usr/bin/env bash
# The game on screens far larger and smaller than its picture, each section under an X server of
# its own, the pictures checked against the replay's frame of the same tick (check_picture.py):
# - big: fullscreen on a 7680 x 4320 screen under openbox in the integer and aspect fits (both a
#   whole factor beyond eight), drawn in software: the game runs, draws the frame widened nine
#   times and ends with exit code 0;
# - small: fullscreen on a 320 x 240 screen, half the frame's size, in each fit: integer shows the
#   frame's middle at scale 1, aspect and stretch the whole frame made smaller;
# - scale: --scale 8 on a 1400 x 1000 screen opens the largest window that fits (scale 2), says so
#   once on standard error and remembers scale 2, so that the next plain start is the same and
#   says nothing;
# - place: at scale 1 the window opens at its stored place on a screen where it is seen whole
#   there (1024 x 768), and centred on 800 x 600 and 641 x 481.
set -euo pipefail
. "$(dirname "$0")/game_window.sh"
game=$1 replay=$2
here=$(cd "$(dirname "$0")" && pwd)
for tool in xvfb-run xdotool import convert openbox /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/install-deps.sh test)"; exit 1; }
done
/usr/bin/python3 -c 'import Xlib' 2>/dev/null || { echo "python3-xlib is not installed (scripts/install-deps.sh test)"; exit 1; }
work=${KEEP:-$(mktemp -d)}
pids=()
# The sections run as children of the first run, which alone removes the test home.
section_of=${3:-}
trap 'kill "${pids[@]}" 2>/dev/null || true; [ -n "${KEEP:-}" ] || rm -rf "$work"
      [ "$section_of" = --section ] || rm -rf "$VOLANTIS_TEST_HOME"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
# The sanitizer build on a busy machine can take longer than game_window's 10 s to show its window.
slow_game_window() { game_window || game_window || game_window; }
server=$((100 + $$ % 800))
if [ "${3:-}" != --section ]; then
  # SECTIONS="..." runs only those (when looking into one).
  for section in ${SECTIONS:-big small scale place:1024x768 place:800x600 place:641x481}; do
    case $section in
      big) screen=7680x4320x24 ;;
      small) screen=320x240x24 ;;
      scale) screen=1400x1000x24 ;;
      place:*) screen=${section#place:}x24 ;;
    esac
    xvfb-run -a -n $((server + 1)) -s "-screen 0 $screen -noreset" "$0" "$game" "$replay" --section $section ||
      fail "section $section"
    server=$((server + 2))
  done
  echo "all sections passed"
  exit 0
fi

case $4 in
big)
  openbox >/dev/null 2>&1 & wm=$!
  pids+=($wm)
  sleep 1
  fullscreen_picture integer software 0 7680x4320
  fullscreen_picture aspect software 0 7680x4320
  kill -TERM $wm
  wait $wm || true
  ;;
small)
  openbox >/dev/null 2>&1 & wm=$!
  pids+=($wm)
  sleep 1
  fullscreen_picture integer software 0 320x240
  fullscreen_picture aspect software 0 320x240
  fullscreen_picture stretch software 0 320x240
  kill -TERM $wm
  wait $wm || true
  ;;
scale)
  state=$XDG_STATE_HOME/volantis/state
  for start in "--scale 8" ""; do
    # shellcheck disable=SC2086 # the options are words
    "$game" $start 2>"$work/err.txt" & pid=$!
    pids+=($pid)
    wid=$(slow_game_window) || fail "no window (${start:-plain}): $(cat "$work/err.txt")"
    wait_size "$wid" 1280x960
    kill -TERM $pid
    wait $pid || fail "exit code (${start:-plain}): $(cat "$work/err.txt")"
    grep -qx 'scale = 2' "$state" || fail "${start:-plain}: the state file holds $(cat "$state")"
    said='scale 8 does not fit the screen (1400 x 1000 usable): scale 2 is used'
    told=$(grep -c "$said" "$work/err.txt" || true)
    [ "$told" = "$([ -n "$start" ] && echo 1 || echo 0)" ] ||
      fail "${start:-plain}: told $told times: $(cat "$work/err.txt")"
    # A scale that fits is not told.
    if grep -vF "$said" "$work/err.txt" | grep -v '^AL lib\|^ALSA lib' | grep -q .; then
      fail "${start:-plain}: other messages: $(cat "$work/err.txt")"
    fi
  done
  echo "--scale 8 on 1400 x 1000: scale 2, told once, remembered"
  ;;
place:*)
  # The window at scale 1 where it is stored (353, 189) when it is seen whole there, else centred.
  size=${4#place:}
  sw=${size%x*} sh=${size#*x}
  if [ $((353 + 640)) -le "$sw" ] && [ $((189 + 480)) -le "$sh" ]; then
    want=353,189
  else
    want=$(((sw - 640) / 2)),$(((sh - 480) / 2))
  fi
  "$game" 2>"$work/err.txt" & pid=$!
  pids+=($pid)
  wid=$(slow_game_window) || fail "no window: $(cat "$work/err.txt")"
  wait_size "$wid" 640x480
  at=$(xdotool getwindowgeometry "$wid" | awk '/Position/ {print $2}')
  kill -TERM $pid
  wait $pid || fail "exit code: $(cat "$work/err.txt")"
  [ "$at" = "$want" ] || fail "on $size the window opened at $at, not $want"
  echo "on $size the window opens at $at"
  ;;
esac
