#!/usr/bin/env bash
# The game's command line without any display: --help and --version answer and end with 0;
# an unknown option or a bad value gives one line naming it, the usage, and exit code 2.
set -uo pipefail
game=$1
fail() { echo "FAIL: $*"; exit 1; }
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$game" "$@"; }

out=$(run --help 2>/dev/null); rc=$?
[ $rc = 0 ] || fail "--help: exit code $rc"
for part in "usage: volantis" "--scale N" "--fullscreen" "--record FILE" "--trace FILE" "Escape" \
  "--play FILE" "--continue" "--timedemo FILE" "F12" "P, Pause"; do
  printf '%s\n' "$out" | grep -qF -- "$part" || fail "--help does not show '$part'"
done

out=$(run --version 2>/dev/null); rc=$?
[ $rc = 0 ] || fail "--version: exit code $rc"
printf '%s\n' "$out" | grep -qE '^volantis [0-9]+\.[0-9]+' || fail "--version printed '$out'"

for args in "--bogus" "--scale 9" "--scale two" "--record"; do
  # shellcheck disable=SC2086
  err=$(run $args 2>&1 >/dev/null); rc=$?
  [ $rc = 2 ] || fail "$args: exit code $rc, not 2"
  first=$(printf '%s\n' "$err" | head -n 1)
  case "$first" in volantis:*) ;; *) fail "$args: first line '$first'" ;; esac
  [ "$(printf '%s\n' "$err" | grep -c '^volantis:')" = 1 ] || fail "$args: not one error line"
  printf '%s\n' "$err" | grep -q '^usage: volantis' || fail "$args: no usage"
done
echo "command line ok"
