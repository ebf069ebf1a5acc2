#!/usr/bin/env bash
# Without any display the game says in one line how to run it under xvfb-run and ends with exit
# code 1 before any tick. With a display named where none answers, the line names that display.
set -uo pipefail
game=$1
fail() { echo "FAIL: $*"; exit 1; }
# A display number nothing serves: no socket, no lock file.
free=99
while [ -e "/tmp/.X11-unix/X$free" ] || [ -e "/tmp/.X$free-lock" ]; do free=$((free + 1)); done
for display in "" ":$free"; do
  if [ -z "$display" ]; then
    err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$game" 2>&1 >/dev/null)
  else
    err=$(env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY="$display" timeout 20 "$game" 2>&1 >/dev/null)
  fi
  rc=$?
  line=$(printf '%s\n' "$err" | grep '^volantis:')
  echo "$line"
  [ $rc = 1 ] || fail "DISPLAY '$display': exit code $rc, not 1"
  [ "$(printf '%s\n' "$line" | wc -l)" = 1 ] || fail "DISPLAY '$display': not one line"
  case "$line" in *xvfb-run*) ;; *) fail "DISPLAY '$display': the line does not mention xvfb-run" ;; esac
  if [ -z "$display" ]; then
    case "$line" in *"no X11 or Wayland display is set"*) ;; *) fail "no display set, and the line does not say so" ;; esac
  else
    case "$line" in *"the X11 display $display cannot be opened"*) ;; *) fail "the line does not name $display as not opened" ;; esac
  fi
done
