#!/usr/bin/env bash
# Without any display the game says in one line how to run it under xvfb-run and ends with exit
# code 1 before any tick.
set -uo pipefail
game=$1
err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$game" 2>&1 >/dev/null)
rc=$?
line=$(printf '%s\n' "$err" | grep '^volantis:')
echo "$line"
[ $rc = 1 ] || { echo "exit code $rc, not 1"; exit 1; }
[ "$(printf '%s\n' "$line" | wc -l)" = 1 ] || { echo "not one line"; exit 1; }
case "$line" in *xvfb-run*) ;; *) echo "the line does not mention xvfb-run"; exit 1 ;; esac
