#!/usr/bin/env bash
# Every way the game is ended from outside keeps --trace and --record whole: SIGTERM, SIGHUP and
# SIGINT before the window exists, the window killed (xdotool windowkill, xkill), destroyed by
# another client (xdotool windowclose), and the X server killed. Each time both files end with a
# whole row, the rows still kept in memory (the game paused just after a write) are written at the
# end, and the recording replays headless to exactly the trace written. An idle flight ended by
# xkill or kill -9 leaves a recording that names the last tick of its trace (--play follows it
# to the end). A full disk (a 64 KiB tmpfs, /dev/full) and a pipe whose reader went away (head -c)
# are told at once in one line naming the file and the system's reason; the game goes on and ends
# with exit code 1. A reader that stops reading holds the game up until one quit signal.
# Screenshots taken just before the display goes are all written, or told as skipped.
set -euo pipefail
. "$(dirname "$0")/game_window.sh"
game=$1 replay=$2
for tool in Xvfb xdotool xkill cmp unshare mount identify /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/install-deps.sh test)"; exit 1; }
done
inside=${3:-}
if [ "$inside" != --full-disk ]; then
  work=$(mktemp -d)
else
  # Inside a mount namespace of our own (unshare -rm): a small tmpfs, no root needed.
  work=$4
fi
xpid=
cleanup() {
  [ -z "$xpid" ] || kill "$xpid" 2>/dev/null || true
  [ "$inside" = --full-disk ] || rm -rf "$work" "$VOLANTIS_TEST_HOME"
}
trap cleanup EXIT
how=setup
fail() { echo "FAIL ($how): $*"; exit 1; }

start_x() { # an X server of our own, on a display number it picks itself
  rm -f "$work/display"
  # -noreset: the server stays as it is when its last client goes (each game and xdotool).
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null & xpid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  export DISPLAY=:$(cat "$work/display")
}

# Whole rows: every file ends with a newline, and every trace row has the header's 13 columns.
whole_rows() { # $1 trace, $2 recording
  local f
  for f in "$1" "$2"; do
    [ ! -s "$f" ] || [ "$(tail -c 1 "$f" | od -An -c | tr -d ' ')" = '\n' ] || fail "$f ends in a cut row"
  done
  [ -s "$1" ] || fail "the trace is empty"
  awk -F, 'NF != 13 { print "row " NR " has " NF " columns"; bad = 1 } END { exit bad }' "$1" ||
    fail "a cut row in the trace"
}

# The recording replayed for as many ticks as the trace has rows gives the very same trace.
replays_to_trace() { # $1 trace, $2 recording
  local ticks
  ticks=$(($(wc -l <"$1") - 1))
  if [ "$ticks" = 0 ]; then
    # Ended before the first tick: the recording names none, and a flight without ticks is no
    # input the replay takes.
    [ "$(last_tick "$2")" = 0 ] || fail "no tick traced, but the recording names tick $(last_tick "$2")"
    "$replay" --ticks 0 --trace "$work/replay.csv" >/dev/null
  else
    "$replay" --ticks "$ticks" --input "$2" --trace "$work/replay.csv" >/dev/null
  fi
  cmp -s "$1" "$work/replay.csv" || { diff "$1" "$work/replay.csv" | head -5; fail "the replayed trace differs"; }
  echo "$how: $ticks ticks, replay identical"
}

wait_end() { # $1 pid; sets rc
  for _ in $(seq 100); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$1" 2>/dev/null; then kill -KILL "$1"; fail "still running"; fi
  rc=0
  wait "$1" || rc=$?
}

fly() { # $1: how it ends, $2: the exit code expected
  how=$1
  rm -f "$work/trace.csv" "$work/flight.input"
  ALSOFT_DRIVERS=null "$game" --trace "$work/trace.csv" --record "$work/flight.input" 2>"$work/err" & pid=$!
  wid=$(game_window) || { kill $pid; fail "no window"; }
  xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid" 2>/dev/null || true
  # Keys held over the end: their spans must be in the recording too. The rows reach the file
  # while the game runs (at least every half second); the end comes once 100 ticks are there.
  xdotool keydown Right keydown space
  for _ in $(seq 300); do
    [ "$(wc -l <"$work/trace.csv")" -le 100 ] || break
    sleep 0.1
  done
  [ "$(wc -l <"$work/trace.csv")" -gt 100 ] || fail "no rows written while the game runs"
  # Paused a moment after a write: the rows of the ticks since are only in memory until the end
  # writes them (the next write would come with the next tick).
  written=$(wc -l <"$work/trace.csv")
  for _ in $(seq 200); do
    [ "$(wc -l <"$work/trace.csv")" = "$written" ] || break
    sleep 0.01
  done
  sleep 0.1
  xdotool key p
  sleep 0.3
  written=$(wc -l <"$work/trace.csv")
  case $how in
    windowkill) xdotool windowkill "$wid" ;;
    xkill) xkill -id "$wid" >/dev/null ;;
    windowclose) xdotool windowclose "$wid" ;;
    "X server killed")
      kill "$xpid" || fail "the X server had ended before"
      wait "$xpid" 2>/dev/null || true
      xpid= ;;
  esac
  wait_end $pid
  [ "$rc" = "$2" ] || { cat "$work/err"; fail "exit code $rc, not $2"; }
  [ -z "${SHOW_ERRORS:-}" ] || cat "$work/err"
  [ -z "$xpid" ] || xdotool keyup Right keyup space 2>/dev/null || true
  whole_rows "$work/trace.csv" "$work/flight.input"
  [ "$(wc -l <"$work/trace.csv")" -gt "$written" ] || fail "the rows kept in memory are lost"
  grep -Eq '^[0-9]+-[0-9]+ 32,39$' "$work/flight.input" || fail "the keys held are not recorded"
  replays_to_trace "$work/trace.csv" "$work/flight.input"
}

# The last tick a recording names: how long --play plays it.
last_tick() {
  awk '/^[0-9]+-[0-9]+ / { split($1, span, "-"); if (span[2] + 0 > last) last = span[2] + 0 }
       END { print last + 0 }' "$1"
}

idle() { # $1: how it ends (xkill or kill -9), $2: the exit code expected
  how="idle, $1"
  rm -f "$work/trace.csv" "$work/flight.input"
  ALSOFT_DRIVERS=null "$game" --trace "$work/trace.csv" --record "$work/flight.input" 2>"$work/err" & pid=$!
  wid=$(game_window) || { kill $pid; fail "no window"; }
  xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid" 2>/dev/null || true
  for _ in $(seq 300); do
    [ "$(wc -l <"$work/trace.csv")" -le 300 ] || break
    sleep 0.1
  done
  case $1 in
    xkill) xkill -id "$wid" >/dev/null ;;
    "kill -9")
      # Paused first, so that the kill cannot fall between the writes of the two files: no row
      # comes for longer than the interval between writes.
      xdotool key p
      sleep 0.3
      written=$(wc -l <"$work/trace.csv")
      sleep 0.7
      [ "$(wc -l <"$work/trace.csv")" = "$written" ] || fail "P did not pause the game"
      kill -KILL $pid ;;
  esac
  wait_end $pid
  [ "$rc" = "$2" ] || { cat "$work/err"; fail "exit code $rc, not $2"; }
  whole_rows "$work/trace.csv" "$work/flight.input"
  local rows
  rows=$(($(wc -l <"$work/trace.csv") - 1))
  [ "$rows" -ge 300 ] || fail "only $rows rows in the trace"
  [ "$(last_tick "$work/flight.input")" = "$rows" ] ||
    fail "the recording names tick $(last_tick "$work/flight.input") as its last, the trace has $rows"
  replays_to_trace "$work/trace.csv" "$work/flight.input"
}

# The trace's reader goes away (head -c): one line naming the file, the game goes on, its
# recording is whole, exit code 1.
reader_gone() {
  how="the trace's reader gone"
  rm -f "$work/flight.input"
  ALSOFT_DRIVERS=null "$game" --trace /dev/stdout --record "$work/flight.input" 2>"$work/err" \
    > >(head -c 3000 >/dev/null) & pid=$!
  game_window >/dev/null || { kill $pid; fail "no window"; }
  for _ in $(seq 100); do
    [ -s "$work/err" ] && break
    sleep 0.1
  done
  sleep 1
  kill -0 $pid 2>/dev/null || { rc=0; wait $pid || rc=$?; fail "the game ended with exit code $rc"; }
  kill -TERM $pid
  wait_end $pid
  [ "$rc" = 1 ] || { cat "$work/err"; fail "exit code $rc, not 1"; }
  [ "$(cat "$work/err")" = "volantis: cannot write /dev/stdout: Broken pipe" ] ||
    { cat "$work/err"; fail "not the one line naming the file and the reason"; }
  [ "$(tail -c 1 "$work/flight.input" | od -An -c | tr -d ' ')" = '\n' ] || fail "the recording ends in a cut row"
  [ "$(last_tick "$work/flight.input")" -gt 200 ] || fail "the recording stops at tick $(last_tick "$work/flight.input")"
  echo "$how: told in one line, the recording whole to tick $(last_tick "$work/flight.input"), exit code 1"
}

# The trace's reader stops reading (kill -STOP) and the game is held up in its writes: one quit
# signal of each kind gives that file up (one line naming it) and ends the game with exit code 1.
stalled_reader() {
  local signal reader
  rm -f "$work/fifo"
  mkfifo "$work/fifo"
  for signal in TERM INT HUP; do
    how="the trace's reader stopped, SIG$signal"
    rm -f "$work/flight.input"
    # A small pipe, so that it is full after a few ticks.
    /usr/bin/python3 -c '
import fcntl, os, sys
fd = os.open(sys.argv[1], os.O_RDONLY)
fcntl.fcntl(fd, fcntl.F_SETPIPE_SZ, 4096)
while os.read(fd, 4096):
    pass' "$work/fifo" & reader=$!
    ALSOFT_DRIVERS=null "$game" --trace "$work/fifo" --record "$work/flight.input" 2>"$work/err" & pid=$!
    game_window >/dev/null || { kill $pid $reader; fail "no window"; }
    sleep 0.5
    kill -STOP $reader
    # Half a second of rows is more than the pipe holds: the game waits for its reader.
    sleep 2
    kill -0 $pid 2>/dev/null || { kill -CONT $reader; fail "the game ended before the signal: $(cat "$work/err")"; }
    kill -$signal $pid
    for _ in $(seq 50); do
      kill -0 $pid 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 $pid 2>/dev/null; then
      kill -CONT $reader
      wait_end $pid
      fail "one signal did not end the game (it ended once the reader read on)"
    fi
    kill -CONT $reader
    kill $reader 2>/dev/null || true
    wait $reader 2>/dev/null || true
    wait_end $pid
    [ "$rc" = 1 ] || { cat "$work/err"; fail "exit code $rc, not 1"; }
    # (The game may have come to the FIFO before its reader, and said that it waits.)
    [ "$(grep -v '^volantis: waiting for a program to read' "$work/err")" = "volantis: cannot write $work/fifo: Interrupted system call" ] ||
      { cat "$work/err"; fail "not the one line naming the file and the reason"; }
    [ "$(tail -c 1 "$work/flight.input" | od -An -c | tr -d ' ')" = '\n' ] || fail "the recording ends in a cut row"
    echo "$how: the file given up, told in one line, exit code 1"
  done
}

# Screenshots taken just before the display goes (xkill, the X server killed): every one taken is
# written whole before the game ends, or told as skipped; no file is left cut or half-named.
shots_then_lost() { # $1: xkill or "X server killed"
  local pictures=$work/pictures/Volantis shots skipped left
  how="50 screenshots, then $1"
  rm -rf "$work/pictures" "$work/config"
  mkdir -p "$work/config"
  echo "XDG_PICTURES_DIR=\"$work/pictures\"" >"$work/config/user-dirs.dirs"
  XDG_CONFIG_HOME=$work/config ALSOFT_DRIVERS=null "$game" >"$work/out" 2>"$work/err" & pid=$!
  wid=$(game_window) || { kill $pid; fail "no window"; }
  focus_window "$wid"
  xdotool key --delay 4 --repeat 50 F12
  sleep 0.3
  case $1 in
    xkill) xkill -id "$wid" >/dev/null ;;
    "X server killed")
      kill "$xpid"
      wait "$xpid" 2>/dev/null || true
      xpid= ;;
  esac
  wait_end $pid
  [ "$rc" = 1 ] || { cat "$work/err"; fail "exit code $rc, not 1"; }
  shots=$(find "$pictures" -name 'volantis-*.png' | wc -l)
  skipped=$(grep -c '^volantis: screenshot skipped: ' "$work/err" || true)
  [ $((shots + skipped)) = 50 ] ||
    fail "$shots screenshots written and $skipped told skipped of 50 taken: $(grep -v skipped "$work/err")"
  [ "$(wc -l <"$work/out")" = "$shots" ] || fail "$(wc -l <"$work/out") paths printed for $shots files"
  left=$(find "$pictures" -type f ! -name 'volantis-*.png' | wc -l)
  [ "$left" = 0 ] || fail "$left files besides the screenshots"
  for shot in "$pictures"/volantis-*.png; do
    [ "$(identify -format '%m %wx%h' "$shot" 2>/dev/null)" = "PNG 640x480" ] || fail "$shot is not a whole 640 x 480 PNG"
  done
  echo "$how: $shots written whole, $skipped told skipped, exit code 1"
}

full_disk() {
  mkdir -p "$work/full"
  mount -t tmpfs -o size=64k tmpfs "$work/full" || fail "cannot mount a tmpfs"
  start_x
  for target in "$work/full/trace.csv" /dev/full; do
    how="full disk, $target"
    if [ "$target" = /dev/full ]; then
      trace=/dev/full record=$work/flight.input
    else
      trace=$target record=$work/flight.input
    fi
    rm -f "$work/trace.csv" "$work/flight.input" "$work/full/trace.csv"
    ALSOFT_DRIVERS=null "$game" --trace "$trace" --record "$record" 2>"$work/err" & pid=$!
    game_window >/dev/null || { kill $pid; fail "no window"; }
    # 64 KiB of trace rows take about three seconds (longer on a busy machine).
    for _ in $(seq 400); do
      [ -s "$work/err" ] && break
      sleep 0.1
    done
    sleep 0.5
    kill -0 $pid 2>/dev/null || { cat "$work/err"; fail "the game ended at the full disk"; }
    kill -TERM $pid
    wait_end $pid
    [ "$rc" = 1 ] || { cat "$work/err"; fail "exit code $rc, not 1"; }
    [ "$(cat "$work/err")" = "volantis: cannot write $target: No space left on device" ] ||
      { cat "$work/err"; fail "not the one line naming the file and the reason"; }
    if [ "$target" = /dev/full ]; then
      [ ! -s "$record" ] || [ "$(tail -c 1 "$record" | od -An -c | tr -d ' ')" = '\n' ] ||
        fail "the recording ends in a cut row"
    else
      whole_rows "$trace" "$record"
      replays_to_trace "$trace" "$record"
    fi
    echo "$how: told in one line, exit code 1"
  done
}

if [ "$inside" = --full-disk ]; then
  full_disk
  exit 0
fi

start_x
for signal in TERM HUP INT; do
  how="SIG$signal before the window"
  rm -f "$work/trace.csv" "$work/flight.input"
  ALSOFT_DRIVERS=null "$game" --trace "$work/trace.csv" --record "$work/flight.input" & pid=$!
  # The files are made before the window: the signal comes while it opens.
  while [ ! -e "$work/flight.input" ] && kill -0 $pid 2>/dev/null; do :; done
  kill -$signal $pid
  wait_end $pid
  [ "$rc" = 0 ] || fail "exit code $rc, not 0"
  whole_rows "$work/trace.csv" "$work/flight.input"
  replays_to_trace "$work/trace.csv" "$work/flight.input"
done

fly windowkill 1
fly xkill 1
fly windowclose 1
fly "X server killed" 1
start_x
idle xkill 1
idle "kill -9" 137
reader_gone
stalled_reader
shots_then_lost xkill
shots_then_lost "X server killed"

how="full disk"
unshare -rm "$0" "$game" "$replay" --full-disk "$work"
