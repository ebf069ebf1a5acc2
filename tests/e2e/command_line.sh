#!/usr/bin/env bash
# The game's command line without any display: --help and --version answer and end with 0;
# an unknown option or a bad value gives one line naming it, the usage, and exit code 2; so do
# --trace and --record naming one file. A file that cannot be made ends with one line and 1, and a
# start that fails leaves no file made and every file that was there as it was. SIGINT, SIGTERM and SIGHUP end the wait for a FIFO's reader.
# (Here-strings, not `printf | grep -q`: under pipefail grep's early exit could fail printf.)
set -uo pipefail
game=$1
fail() { echo "FAIL: $*"; exit 1; }
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$game" "$@"; }

out=$(run --help 2>/dev/null); rc=$?
[ $rc = 0 ] || fail "--help: exit code $rc"
for part in "usage: volantis" "--scale N" "--fullscreen" "--record FILE" "--trace FILE" "Escape" \
  "--play FILE" "--continue" "--timedemo FILE" "F12" "P, Pause"; do
  grep -qF -- "$part" <<<"$out" || fail "--help does not show '$part'"
done

out=$(run --version 2>/dev/null); rc=$?
[ $rc = 0 ] || fail "--version: exit code $rc"
grep -qE '^volantis [0-9]+\.[0-9]+' <<<"$out" || fail "--version printed '$out'"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/out"
for args in "--bogus" "--scale 9" "--scale two" "--record" \
  "--trace $work/out/a.txt --record $work/./out/a.txt" "--record $work/out/b --trace $work/out/../out/b"; do
  # shellcheck disable=SC2086
  err=$(run $args 2>&1 >/dev/null); rc=$?
  [ $rc = 2 ] || fail "$args: exit code $rc, not 2"
  first=$(head -n 1 <<<"$err")
  case "$first" in volantis:*) ;; *) fail "$args: first line '$first'" ;; esac
  [ "$(grep -c '^volantis:' <<<"$err")" = 1 ] || fail "$args: not one error line"
  grep -q '^usage: volantis' <<<"$err" || fail "$args: no usage"
done
[ -z "$(ls "$work/out")" ] || fail "a refused pair of names left $(ls "$work/out")"

for option in --trace --record; do
  for path in "$work/none/a.csv" "$work/out"; do
    err=$(run "$option" "$path" 2>&1 >/dev/null); rc=$?
    [ $rc = 1 ] || fail "$option $path: exit code $rc, not 1"
    [ "$err" = "volantis: cannot write $path: $([ "$path" = "$work/out" ] && echo "Is a directory" || echo "No such file or directory")" ] ||
      fail "$option $path: '$err'"
  done
done

# A start that fails makes no file: the other file cannot be made, or the window cannot open.
for args in "--trace $work/new.csv --record $work/none/r" "--trace $work/new.csv"; do
  # shellcheck disable=SC2086
  err=$(run $args 2>&1 >/dev/null); rc=$?
  [ $rc = 1 ] || fail "$args: exit code $rc, not 1: $err"
  [ ! -e "$work/new.csv" ] || fail "$args: a failed start left $work/new.csv"
done

# ... nor changes a file that was there, its display missing or named where none answers.
free=99
while [ -e "/tmp/.X11-unix/X$free" ] || [ -e "/tmp/.X$free-lock" ]; do free=$((free + 1)); done
for display in "" ":$free"; do
  echo "old trace" >"$work/keep.csv"
  echo "1-10 39" >"$work/keep.rec"
  err=$(env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY="$display" timeout 20 "$game" \
    --trace "$work/keep.csv" --record "$work/keep.rec" 2>&1 >/dev/null); rc=$?
  [ $rc = 1 ] || fail "DISPLAY '$display': exit code $rc, not 1: $err"
  [ "$(cat "$work/keep.csv")" = "old trace" ] || fail "DISPLAY '$display': a failed start changed the trace to '$(cat "$work/keep.csv")'"
  [ "$(cat "$work/keep.rec")" = "1-10 39" ] || fail "DISPLAY '$display': a failed start changed the recording to '$(cat "$work/keep.rec")'"
done

# A FIFO nobody reads: the game says it waits for a reader, and every quit signal ends the wait
# with one line and exit code 1.
mkfifo "$work/fifo"
for signal in INT TERM HUP; do
  # The line that says it waits is the sign that the game's own handlers are in place.
  rm -f "$work/err"
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$game" --trace "$work/fifo" 2>"$work/err" & pid=$!
  for _ in $(seq 100); do
    [ -s "$work/err" ] && break
    sleep 0.1
  done
  kill -"$signal" $pid
  for _ in $(seq 50); do
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 $pid 2>/dev/null; then kill -KILL $pid; fail "SIG$signal did not end the wait for a reader"; fi
  rc=0
  wait $pid || rc=$?
  [ $rc = 1 ] || fail "SIG$signal while waiting for a reader: exit code $rc, not 1"
  [ "$(cat "$work/err")" = "volantis: waiting for a program to read $work/fifo
volantis: cannot write $work/fifo: ended while waiting for a program to read it" ] ||
    fail "SIG$signal while waiting for a reader said: $(cat "$work/err")"
done
echo "command line ok"
