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
# $1 fill mode, $2 renderer, $3 tolerance of blended pixels
fullscreen() {
  local tag=$1-$2 pid wid away ticks lsan=${LSAN_OPTIONS:-}
  # Mesa's driver leaves a few bytes behind in code it unloads, which the sanitizer build's leak
  # check can neither name nor tell from ours: it is left out for the GPU runs only.
  [ "$2" != gpu ] || lsan=${lsan:+$lsan:}detect_leaks=0
  LSAN_OPTIONS=$lsan "$game" --fullscreen --fit "$1" --renderer "$2" --trace "$work/$tag.csv" --record "$work/$tag.input" \
    2>"$work/$tag.err" & pid=$!
  pids+=($pid)
  wid=$(slow_game_window) || fail "no window ($tag)"
  wait_size "$wid" 3840x2160
  # Who draws: OpenGL (Mesa's driver in the process) for gpu only.
  if grep -q '_dri\.so' "/proc/$pid/maps"; then
    [ "$2" = gpu ] || fail "$tag: OpenGL loaded by the software renderer"
  else
    [ "$2" != gpu ] || fail "$tag: no OpenGL driver loaded: $(cat "$work/$tag.err")"
  fi
  # llvmpipe draws a 4K picture in a good part of a second on a busy machine: some ticks first.
  sleep $([ "$2" = gpu ] && echo 4 || echo 1)
  # The game stops while another window has the focus, showing its last frame.
  /usr/bin/python3 "$here/focus_away.py" >"$work/away.txt" & away=$!
  pids+=($away)
  for _ in $(seq 50); do grep -q taken "$work/away.txt" && break; sleep 0.1; done
  sleep 0.5
  import -window root "$work/$tag.png"
  kill -TERM $pid
  wait $pid || fail "$tag: exit code"
  kill -TERM $away
  wait $away || true
  ticks=$(($(wc -l <"$work/$tag.csv") - 1))
  [ "$ticks" -ge 10 ] || fail "$tag: only $ticks ticks"
  "$replay" --ticks "$ticks" --input "$work/$tag.input" --frame "$ticks=$work/$tag.frame.png" >/dev/null
  convert "$work/$tag.png" -depth 8 rgb:"$work/$tag.rgb"
  convert "$work/$tag.frame.png" -depth 8 rgb:"$work/$tag.frame.rgb"
  /usr/bin/python3 "$here/check_picture.py" "$work/$tag.rgb" 3840 2160 "$work/$tag.frame.rgb" "$1" "$3" ||
    fail "$tag: the picture is not the frame as the fill mode places and scales it"
  rm -f "$work/$tag.rgb"
}

fullscreen integer software 0
fullscreen aspect software 0
fullscreen stretch software 0
fullscreen integer gpu 0
fullscreen aspect gpu 8
fullscreen stretch gpu 8
kill -TERM $wm
wait $wm || true
