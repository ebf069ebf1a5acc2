#!/usr/bin/env bash
# Fullscreen on a 3840 x 2160 screen under openbox, the picture checked against the replay's frame
# of the same tick, scaled here by each fill mode's rule (check_picture.py):
# - --fit integer, aspect and stretch drawn in software: the place, the black bars and the pixels
#   exactly;
# - the same through --renderer gpu (Mesa's llvmpipe here): the place, the bars and every pixel
#   that shows one source pixel exactly, the blended ones within a few levels (at 4.5 times
#   linear sampling and the share rule agree);
# - while the game runs at full speed, the picture is updated about 60 times a second (the
#   display's refresh; Xvfb names none) and no more, counted by the X server.
set -euo pipefail
. "$(dirname "$0")/game_window.sh"
game=$1 replay=$2
here=$(cd "$(dirname "$0")" && pwd)
for tool in xvfb-run xdotool import convert openbox /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/install-deps.sh test)"; exit 1; }
done
/usr/bin/python3 -c 'import Xlib' 2>/dev/null || { echo "python3-xlib is not installed (scripts/install-deps.sh test)"; exit 1; }
if [ "${3:-}" != --inside ]; then
  exec xvfb-run -a -n $((100 + $$ % 800)) -s "-screen 0 3840x2160x24" "$0" "$game" "$replay" --inside
fi
work=${KEEP:-$(mktemp -d)}
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
size_of() { xdotool getwindowgeometry "$1" | awk '/Geometry/ {print $2}'; }
wait_size() { # $1 window, $2 WxH
  for _ in $(seq 50); do
    [ "$(size_of "$1")" = "$2" ] && return
    sleep 0.1
  done
  fail "window is $(size_of "$1"), not $2"
}

openbox >/dev/null 2>&1 & wm=$!
pids+=($wm)
sleep 1
# $1 fill mode, $2 renderer, $3 tolerance of blended pixels; $4 "count" to count the updates too
fullscreen() {
  local tag=$1-$2 pid wid away ticks
  "$game" --fullscreen --fit "$1" --renderer "$2" --trace "$work/$tag.csv" --record "$work/$tag.input" \
    2>"$work/$tag.err" & pid=$!
  pids+=($pid)
  wid=$(game_window) || fail "no window ($tag)"
  wait_size "$wid" 3840x2160
  # Who draws: OpenGL (Mesa's driver in the process) for gpu only.
  if grep -q '_dri\.so' "/proc/$pid/maps"; then
    [ "$2" = gpu ] || fail "$tag: OpenGL loaded by the software renderer"
  else
    [ "$2" != gpu ] || fail "$tag: no OpenGL driver loaded: $(cat "$work/$tag.err")"
  fi
  # llvmpipe draws a 4K picture in a good part of a second on a busy machine: some ticks first.
  sleep $([ "$2" = gpu ] && echo 4 || echo 1)
  if [ "${4:-}" = count ]; then
    read -r updates ticks < <(/usr/bin/python3 "$here/count_damage.py" "$wid" 4 "$work/$tag.csv")
    echo "$tag: $updates updates and $ticks ticks in 4 s"
    [ "$updates" -ge 160 ] && [ "$updates" -le 252 ] ||
      fail "$updates updates in 4 s: not about 60 a second"
    # Shown frames stay at the refresh while the ticks go on beyond it (200 a second when the
    # machine is not busy); without the cap every tick would be an update.
    [ $((ticks * 10)) -ge $((updates * 13)) ] ||
      fail "only $ticks ticks for $updates updates in 4 s: no sign of presenting less than the ticks"
  fi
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

fullscreen integer software 0 count
fullscreen aspect software 0
fullscreen stretch software 0
fullscreen integer gpu 0
fullscreen aspect gpu 8
fullscreen stretch gpu 8
kill -TERM $wm
wait $wm || true
