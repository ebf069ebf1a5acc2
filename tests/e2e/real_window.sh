#!/usr/bin/env bash
# Starts the game in a real window under Xvfb, finds the window by its title, checks that it shows
# the sky colour and that its picture changes as frames are drawn, sends Escape and expects the
# process to end with exit code 0 within seconds.
set -euo pipefail
. "$(dirname "$0")/game_window.sh"
game=$1
for tool in xvfb-run xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/install-deps.sh test)"; exit 1; }
done
if [ "${2:-}" != --inside ]; then
  own_display 1280x1024x24 "$0" "$game"
fi
work=$(mktemp -d)
trap 'rm -rf "$work" "$VOLANTIS_TEST_HOME"' EXIT

inner() {
  "$game" & pid=$!
  wid=$(game_window) || { echo "no window titled 'Volantis ALPHA !!!'"; kill $pid; exit 1; }
  # The first frames may still be on their way: look a few times before giving up.
  pixel=
  for _ in $(seq 50); do
    sleep 0.2
    read -r w h < <(xdotool getwindowgeometry "$wid" | awk '/Geometry/ {split($2, a, "x"); print a[1], a[2]}')
    import -window "$wid" "$work/shot.png" 2>/dev/null || continue
    pixel=$(convert "$work/shot.png" -format '%[pixel:p{320,240}]' info:)
    case "$pixel" in *"87,111,160"*) break ;; esac
  done
  echo "window ${w}x${h}, centre $pixel"
  [ "$w" = 640 ] && [ "$h" = 480 ] || { echo "window is ${w}x${h}, not 640x480"; kill $pid; exit 1; }
  case "$pixel" in *"87,111,160"*) ;; *) echo "sky colour not shown"; kill $pid; exit 1 ;; esac
  # Frames keep coming: the aircraft flies on, so a later picture differs.
  first=$(convert "$work/shot.png" rgb:- | md5sum)
  later=$first
  for _ in $(seq 20); do
    sleep 0.2
    import -window "$wid" "$work/later.png" 2>/dev/null || continue
    later=$(convert "$work/later.png" rgb:- | md5sum)
    [ "$later" != "$first" ] && break
  done
  [ "$later" != "$first" ] || { echo "the picture does not change: no frames drawn"; kill $pid; exit 1; }
  focus_window "$wid"
  xdotool key Escape
  for _ in $(seq 50); do
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 $pid 2>/dev/null; then echo "still running after Escape"; kill $pid; exit 1; fi
  rc=0
  wait $pid || rc=$?
  echo "exit code $rc"
  [ $rc = 0 ] || { echo "Escape should end the game with exit code 0"; exit 1; }
}
inner
