#!/usr/bin/env bash
# Fullscreen on a 3840 x 2160 screen under openbox, the picture checked against the replay's frame
# of the same tick, scaled here by each fill mode's rule (check_picture.py):
# - --fit integer, aspect and stretch drawn in software: the place, the black bars and the pixels
#   exactly;
# - the same through --renderer gpu (Mesa's llvmpipe here): the place, the bars and every pixel
#   that shows one source pixel exactly, the blended ones within a few levels (at 4.5 times
#   linear sampling and the share rule agree);
# - in a --scale 2 window, while the game ticks well beyond 60 times a second, the picture is
#   updated about 60 times a second (the display's refresh; Xvfb names none), counted by the X
#   server. A busy machine can hold the game below that; the count is then taken again, up to
#   three times.
set -euo pipefail
. "$(dirname "$0")/game_window.sh"
game=$1 replay=$2
here=$(cd "$(dirname "$0")" && pwd)
for tool in xvfb-run xdotool import convert openbox /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/install-deps.sh test)"; exit 1; }
done
/usr/bin/python3 -c 'import Xlib' 2>/dev/null || { echo "python3-xlib is not installed (scripts/install-deps.sh test)"; exit 1; }
if [ "${3:-}" != --inside ]; then
  own_display 3840x2160x24 "$0" "$game" "$replay"
fi
work=${KEEP:-$(mktemp -d)}
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; [ -n "${KEEP:-}" ] || rm -rf "$work"; rm -rf "$VOLANTIS_TEST_HOME"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
# The sanitizer build on a busy machine can take longer than game_window's 10 s to show its window.
slow_game_window() { game_window || game_window || game_window; }

# --- updates per second against ticks ---
"$game" --scale 2 --trace "$work/count.csv" & pid=$!
pids+=($pid)
wid=$(slow_game_window) || fail "no window (count)"
wait_size "$wid" 1280x960
sleep 1
counted=
for attempt in 1 2 3; do
  read -r updates ticks < <(/usr/bin/python3 "$here/count_damage.py" "$wid" 4 "$work/count.csv")
  echo "--scale 2: $updates updates and $ticks ticks in 4 s"
  # Never more than the refresh (a little slack for the stretch's ends and an exposure)...
  [ "$updates" -le 252 ] || fail "$updates updates in 4 s: more than 60 a second"
  # ...and, while the ticks go on well beyond it, about the refresh: without the cap every tick
  # would be an update.
  if [ $((ticks * 10)) -ge $((updates * 15)) ]; then
    [ "$updates" -ge 180 ] || fail "$updates updates in 4 s: fewer than about 60 a second"
    counted=1
    break
  fi
done
[ -n "$counted" ] || fail "the game never ticked well beyond 60 a second: the cap could not be seen"
kill -TERM $pid
wait $pid || fail "exit code (count)"

openbox >/dev/null 2>&1 & wm=$!
pids+=($wm)
sleep 1
fullscreen_picture integer software 0 3840x2160
fullscreen_picture aspect software 0 3840x2160
fullscreen_picture stretch software 0 3840x2160
fullscreen_picture integer gpu 0 3840x2160
fullscreen_picture aspect gpu 8 3840x2160
fullscreen_picture stretch gpu 8 3840x2160
kill -TERM $wm
wait $wm || true
