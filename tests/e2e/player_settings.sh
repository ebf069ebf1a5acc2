#!/usr/bin/env bash
# The player's settings in the real game under Xvfb:
# - a settings file that moves fire to F and quit to Q (with one bad line, told on standard
#   error as file:line and ignored): F fires, Space and Escape do nothing, Q quits; the flight's
#   recording holds Space for F and replays to the same trace without the settings file;
# - the window remembered: --scale 2 comes back at the next start without options, the command
#   line wins over it, and under a window manager fullscreen switched on with F11 comes back too;
# - a state file cut short, a mappings file without mappings, a missing one: one message each,
#   and the game starts.
set -euo pipefail
. "$(dirname "$0")/game_window.sh"
game=$1 replay=$2
for tool in xvfb-run xdotool openbox; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/install-deps.sh test)"; exit 1; }
done
if [ "${3:-}" != --inside ]; then
  own_display 1280x1024x24 "$0" "$game" "$replay"
fi
work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work" "$VOLANTIS_TEST_HOME"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
conf=$XDG_CONFIG_HOME/volantis/volantis.conf
state=$XDG_STATE_HOME/volantis/state

wait_end() { # $1 pid: ends with exit code 0 within 5 s
  for _ in $(seq 50); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$1" 2>/dev/null && fail "still running"
  wait "$1" || fail "exit code $? from the game"
}
start() { # starts the game with the arguments given; sets pid and wid
  "$game" "$@" 2>"$work/stderr" & pid=$!
  pids+=($pid)
  wid=$(game_window) || fail "no window"
  focus_window "$wid"
  sleep 0.3
}

# --- keys of the player's choosing ---
mkdir -p "$(dirname "$conf")"
printf '%s\n' '# moved keys' 'fire = F' 'bogus = 1' 'quit = Q' >"$conf"
start --record "$work/flight.input" --trace "$work/game.csv"
xdotool keydown f; sleep 0.5; xdotool keyup f
sleep 0.4
xdotool keydown space; sleep 0.5; xdotool keyup space
xdotool key Escape
sleep 0.5
kill -0 $pid 2>/dev/null || fail "Escape quit although quit is Q"
xdotool key q
wait_end $pid
[ "$(cat "$work/stderr")" = "volantis: $conf:3: unknown setting 'bogus'" ] ||
  fail "standard error was: $(cat "$work/stderr")"
# F held once: one span of Space (32) recorded; Space itself reported nothing. The file is
# written twice a second, and a span still open then goes on in the next line: lines that follow
# on without a gap are one span.
spans=$(awk -F'[- ]' '$3 == "32" && NF == 3 { if ($1 != last + 1) n++; last = $2 } END { print n + 0 }' \
  "$work/flight.input")
[ "$spans" = 1 ] || fail "$spans spans of Space recorded, not 1: $(cat "$work/flight.input")"
# The aircraft fired: the gun's delay was set to 10 after a shot.
shots=$(cut -d, -f6 "$work/game.csv" | grep -cx 10 || true)
[ "$shots" -ge 2 ] || fail "only $shots shots"
ticks=$(($(wc -l <"$work/game.csv") - 1))
mv "$conf" "$work/moved.conf" # the replay needs no settings file
"$replay" --ticks "$ticks" --input "$work/flight.input" --trace "$work/replay.csv" >/dev/null
cmp "$work/game.csv" "$work/replay.csv" || fail "the replayed trace differs"
echo "keys: F fired ($shots shots), Space and Escape did nothing, Q quit; the replay is identical"

# --- the window remembered ---
start --scale 2
wait_size "$wid" 1280x960
xdotool key Escape
wait_end $pid
grep -qx 'scale = 2' "$state" || fail "scale 2 not remembered: $(cat "$state")"
start
wait_size "$wid" 1280x960
xdotool key Escape
wait_end $pid
start --scale 1
wait_size "$wid" 640x480
xdotool key Escape
wait_end $pid
grep -qx 'scale = 1' "$state" || fail "scale 1 not remembered: $(cat "$state")"
echo "scale: remembered at the next start, the command line winning"

openbox >/dev/null 2>&1 & wm=$!
pids+=($wm)
sleep 1
start
wait_size "$wid" 640x480
xdotool key F11
wait_size "$wid" 1280x1024
for _ in $(seq 50); do grep -qx 'fullscreen = yes' "$state" && break; sleep 0.1; done
grep -qx 'fullscreen = yes' "$state" || fail "fullscreen not remembered: $(cat "$state")"
xdotool key Escape
wait_end $pid
start
wait_size "$wid" 1280x1024
xdotool key Escape
wait_end $pid
start --windowed
wait_size "$wid" 640x480
xdotool key Escape
wait_end $pid
echo "fullscreen: switched on with F11, remembered, --windowed wins"

# --- a state file cut short ---
printf 'scale = 2\nfullscr' >"$state"
start --windowed
wait_size "$wid" 1280x960
xdotool key Escape
wait_end $pid
[ "$(cat "$work/stderr")" = "volantis: $state:2: cannot read 'fullscr': it is not name = value" ] ||
  fail "standard error was: $(cat "$work/stderr")"
echo "a state file cut short: told, and the rest applies"

# --- controller mappings that are not ---
printf 'controller-mappings = pads.txt\n' >"$conf"
printf 'not a mapping\n' >"$(dirname "$conf")/pads.txt"
start
xdotool key Escape
wait_end $pid
[ "$(cat "$work/stderr")" = "volantis: pads.txt: no controller mapping for this system in it" ] ||
  fail "standard error was: $(cat "$work/stderr")"
printf 'controller-mappings = none.txt\n' >"$conf"
start
xdotool key Escape
wait_end $pid
expected="volantis: $(dirname "$conf")/none.txt: cannot read it: No such file or directory; no controller mappings added"
[ "$(cat "$work/stderr")" = "$expected" ] || fail "standard error was: $(cat "$work/stderr")"
echo "controller mappings that cannot be used: told, and the game starts"
kill -TERM $wm
wait $wm || true
