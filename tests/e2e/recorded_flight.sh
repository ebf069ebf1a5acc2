#!/usr/bin/env bash
# Flies the real game under Xvfb with xdotool key presses while it writes --record and --trace,
# ends it by Escape, by SIGINT, SIGTERM and SIGHUP (the terminal closed), and each time replays the recording headless:
# the replay's trace must be byte-identical to the game's, and both files end with whole lines.
set -euo pipefail
. "$(dirname "$0")/game_window.sh"
game=$1 replay=$2
for tool in xvfb-run xdotool cmp; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/install-deps.sh test)"; exit 1; }
done
if [ "${3:-}" != --inside ]; then
  own_display 1280x1024x24 "$0" "$game" "$replay"
fi
work=$(mktemp -d)
trap 'rm -rf "$work" "$VOLANTIS_TEST_HOME"' EXIT
# On failure the game's own words are shown too: an X error or a refused write says why.
fail() {
  echo "FAIL ($how): $*"
  [ ! -s "$work/err" ] || sed 's/^/  game: /' "$work/err"
  exit 1
}

fly() { # $1: how the flight ends
  how=$1
  rm -f "$work"/*
  "$game" --record "$work/flight.input" --trace "$work/game.csv" 2>"$work/err" & pid=$!
  wid=$(game_window) || { kill $pid; fail "no window"; }
  focus_window "$wid"
  sleep 0.3
  # Turn, fire, speed up and let go, with pauses so that each lasts many ticks.
  xdotool keydown Right; sleep 0.4
  xdotool keydown space; sleep 0.3
  xdotool keyup Right; sleep 0.2
  xdotool keydown KP_Add; sleep 0.3
  xdotool keyup KP_Add keyup space
  xdotool keydown Left; sleep 0.3
  case $how in
    Escape) xdotool keyup Left key Escape ;;
    SIGINT) kill -INT $pid ;;
    SIGTERM) kill -TERM $pid ;;
    SIGHUP) kill -HUP $pid ;;
  esac
  for _ in $(seq 100); do
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 $pid 2>/dev/null; then kill -KILL $pid; fail "still running"; fi
  rc=0
  wait $pid || rc=$?
  [ $rc = 0 ] || fail "exit code $rc"
  xdotool keyup Left 2>/dev/null || true

  [ -s "$work/game.csv" ] && [ -s "$work/flight.input" ] || fail "a file is empty"
  for f in game.csv flight.input; do
    [ "$(tail -c 1 "$work/$f" | od -An -c | tr -d ' ')" = '\n' ] || fail "$f ends in a cut line"
  done
  ticks=$(($(wc -l <"$work/game.csv") - 1))
  [ "$ticks" -ge 100 ] || fail "only $ticks ticks"
  # The keys reached the game: Right (39), Space (32) and keypad plus (107) were recorded.
  for code in 39 32 107; do
    grep -Eq "^[0-9]+-[0-9]+ ([0-9]+,)*$code(,|$)" "$work/flight.input" || fail "key $code not recorded"
  done
  "$replay" --ticks "$ticks" --input "$work/flight.input" --trace "$work/replay.csv" >/dev/null
  cmp "$work/game.csv" "$work/replay.csv" || {
    diff "$work/game.csv" "$work/replay.csv" | head -5
    fail "the replayed trace differs"
  }
  # The flight did something: the aircraft turned.
  [ "$(cut -d, -f4 "$work/game.csv" | sort -u | wc -l)" -gt 3 ] || fail "the aircraft never turned"
  echo "$how: $ticks ticks, $(wc -l <"$work/flight.input") input lines, replay identical"
}
fly Escape
fly SIGINT
fly SIGTERM
fly SIGHUP
