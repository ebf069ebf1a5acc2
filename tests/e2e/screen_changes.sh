#!/usr/bin/env bash
# The picture through changes of the window and the screen, as only the real window shows them:
# - without MIT-SHM (remote X, containers), F11 into fullscreen and back, eight times: the bars
#   around the scale-2 picture are black every time (SDL may give the new surface at the old
#   address, and the bars must be painted all the same);
# - in Xephyr with a window manager, fullscreen at 1600 x 1200, then `xrandr -s 1024x768`, then
#   minimised and restored: the picture is placed for 1024 x 768 (scale 1, centred), not for the
#   old screen, drawn in software and by the GPU;
# - without a window manager, a --scale 2 window made smaller than the picture shows the largest
#   scale that fits (1 at 900 x 700, centred) and, smaller than the frame (500 x 400), the middle
#   of the frame: never nothing;
# - the game made inactive and then ended by Escape, twenty times: exit code 0 and no X error
#   each time (the inactive game waits for events the way the active one does).
set -euo pipefail
. "$(dirname "$0")/game_window.sh"
game=$1
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
here=$(cd "$(dirname "$0")" && pwd)
for tool in xvfb-run Xvfb Xephyr xrandr xdotool import convert openbox /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/install-deps.sh test)"; exit 1; }
done
/usr/bin/python3 -c 'import Xlib' 2>/dev/null || { echo "python3-xlib is not installed (scripts/install-deps.sh test)"; exit 1; }
work=${KEEP:-$(mktemp -d)}
pids=()
# The sections run as children of the first run, which alone removes the test home.
section_of=${2:-}
trap 'kill "${pids[@]}" 2>/dev/null || true; [ -n "${KEEP:-}" ] || rm -rf "$work"
      [ "$section_of" = --section ] || rm -rf "$VOLANTIS_TEST_HOME"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
# The sanitizer build on a busy machine can take longer than game_window's 10 s to show its window.
slow_game_window() { game_window || game_window || game_window; }
# $1 window or root, $2 WxH, then the picture's left top width height
shows_at() {
  import -window "$1" "$work/shot.png"
  convert "$work/shot.png" -depth 8 rgb:"$work/shot.rgb"
  /usr/bin/python3 "$here/picture_in.py" "$work/shot.rgb" "${2%x*}" "${2#*x}" "$3" "$4" "$5" "$6"
}
server=$((100 + $$ % 800))
# Runs the rest of this script with the given section under an X server of its own.
if [ "${2:-}" != --section ]; then
  # SECTIONS="..." runs only those (when looking into one).
  for section in ${SECTIONS:-no_shm xrandr small inactive}; do
    case $section in
      no_shm) screen=1280x1024x24 extra="-extension MIT-SHM" ;;
      *) screen=1920x1280x24 extra= ;;
    esac
    # -noreset: without it the server resets whenever its last client leaves (between two games
    # of a section without a window manager), and a game that connects meanwhile finds none.
    xvfb-run -a -n $((server + 1)) -s "-screen 0 $screen -noreset $extra" "$0" "$game" --section $section ||
      fail "section $section"
    server=$((server + 2))
  done
  echo "all sections passed"
  exit 0
fi

case $3 in
no_shm)
  xdpyinfo | grep -q MIT-SHM && fail "the X server still has MIT-SHM"
  openbox >/dev/null 2>&1 & wm=$!
  pids+=($wm)
  sleep 1
  "$game" & pid=$!
  pids+=($pid)
  wid=$(slow_game_window) || fail "no window"
  wait_size "$wid" 640x480
  for round in 1 2 3 4 5 6 7 8; do
    focus_window "$wid"
    xdotool key F11
    wait_size "$wid" 1280x1024
    sleep 0.4
    shows_at root 1280x1024 0 32 1280 960 || fail "fullscreen entry $round"
    xdotool key F11
    wait_size "$wid" 640x480
    sleep 0.3
  done
  kill -TERM $pid
  wait $pid || fail "exit code"
  kill -TERM $wm
  wait $wm || true
  ;;
xrandr)
  # Xephyr on a display number of its own, inside this section's Xvfb.
  nested=$((server + 400))
  Xephyr ":$nested" -screen 1600x1200 -resizeable -ac -nolisten tcp -noreset >"$work/xephyr.log" 2>&1 & xephyr=$!
  pids+=($xephyr)
  for _ in $(seq 50); do DISPLAY=":$nested" xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  export DISPLAY=":$nested"
  openbox >/dev/null 2>&1 & wm=$!
  pids+=($wm)
  sleep 1
  # The picture drawn in software and by the GPU (Mesa's llvmpipe here), each placed anew.
  for renderer in software gpu; do
    xrandr -s 1600x1200 2>/dev/null
    [ "$(xdpyinfo | awk '/dimensions:/ {print $2}')" = 1600x1200 ] || fail "xrandr did not restore the screen"
    lsan=${LSAN_OPTIONS:-}
    # Mesa's driver leaves a few bytes behind in code it unloads (see fit_modes.sh).
    [ $renderer != gpu ] || lsan=${lsan:+$lsan:}detect_leaks=0
    LSAN_OPTIONS=$lsan "$game" --fullscreen --renderer $renderer 2>"$work/err.txt" & pid=$!
    pids+=($pid)
    wid=$(slow_game_window) || fail "$renderer: no window in Xephyr: $(cat "$work/err.txt")"
    wait_size "$wid" 1600x1200
    sleep $([ $renderer = gpu ] && echo 2 || echo 0.5)
    shows_at root 1600x1200 160 120 1280 960 || fail "$renderer: fullscreen at 1600 x 1200"
    xrandr -s 1024x768 2>/dev/null
    [ "$(xdpyinfo | awk '/dimensions:/ {print $2}')" = 1024x768 ] || fail "xrandr did not change the screen"
    wait_size "$wid" 1024x768
    sleep 0.5
    xdotool windowminimize --sync "$wid" 2>/dev/null || xdotool windowminimize "$wid"
    sleep 0.5
    xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowactivate "$wid"
    sleep 1
    shows_at root 1024x768 192 144 640 480 || fail "$renderer: after xrandr, minimise and restore"
    kill -TERM $pid
    wait $pid || fail "$renderer: exit code: $(cat "$work/err.txt")"
  done
  kill -TERM $wm $xephyr
  wait $wm $xephyr || true
  ;;
small)
  "$game" --scale 2 & pid=$!
  pids+=($pid)
  wid=$(slow_game_window) || fail "no window"
  wait_size "$wid" 1280x960
  xdotool windowsize "$wid" 900 700
  wait_size "$wid" 900x700
  sleep 0.5
  shows_at "$wid" 900x700 130 110 640 480 || fail "at 900 x 700"
  xdotool windowsize "$wid" 500 400
  wait_size "$wid" 500x400
  sleep 0.5
  shows_at "$wid" 500x400 0 0 500 400 || fail "at 500 x 400"
  kill -TERM $pid
  wait $pid || fail "exit code"
  ;;
inactive)
  for round in $(seq 20); do
    "$game" 2>"$work/err.txt" & pid=$!
    wid=$(slow_game_window) || fail "round $round: no window: $(cat "$work/err.txt")"
    focus_window "$wid"
    sleep 0.3
    /usr/bin/python3 "$here/focus_away.py" >"$work/away.txt" & away=$!
    for _ in $(seq 50); do grep -q taken "$work/away.txt" && break; sleep 0.1; done
    sleep 0.3
    kill -TERM $away
    wait $away || true
    # The key through XTEST to the focused window: an event sent to the window itself could
    # reach it after it is gone, and then xdotool would have the X error.
    focus_window "$wid"
    xdotool key Escape
    rc=0
    wait $pid || rc=$?
    [ $rc = 0 ] || fail "round $round: exit code $rc: $(cat "$work/err.txt")"
    ! grep -q "X Error" "$work/err.txt" || fail "round $round: $(cat "$work/err.txt")"
  done
  echo "inactive, then Escape: exit code 0 twenty times"
  ;;
esac
