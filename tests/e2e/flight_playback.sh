#!/usr/bin/env bash
# Recorded flights in the real game under Xvfb:
# - a file that is no recording ends --play and --timedemo with volantis-replay's message for it,
#   "see volantis --help" (not the usage) and exit code 2, before any window (there is no display
#   to open one on);
# - --play shows the flight tick for tick while the player holds keys that are not the game's,
#   ends by itself after its last tick, and writes the same trace as volantis-replay on that file;
# - a key of the game pressed during --play takes over at once, and the recording made replays
#   to what was seen;
# - --play --continue goes on under the player's keys: the recording made meanwhile replays to
#   the whole trace, the played part and the player's;
# - --timedemo plays the golden flight to its golden trace and prints its one line, exit code 0;
#   its seconds fit the time the program ran and the tick times it names.
set -euo pipefail
. "$(dirname "$0")/game_window.sh"
game=$1 replay=$2 golden=$3
for tool in xvfb-run xdotool cmp; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/install-deps.sh test)"; exit 1; }
done
work=${KEEP:-$(mktemp -d)}
fail() { echo "FAIL: $*"; exit 1; }

if [ "${4:-}" != --inside ]; then
  trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
  # --- malformed recordings, with no display at all ---
  printf '1-20 39\n30-x 32\n' >"$work/bad.input"
  for case in "bad.input" "missing.input"; do
    rc=0
    "$replay" --ticks 1 --input "$work/$case" 2>"$work/replay.err" >/dev/null || rc=$?
    [ $rc = 2 ] || fail "volantis-replay on $case: exit code $rc"
    want=$(head -n 1 "$work/replay.err" | sed 's/^volantis-replay: //')
    for option in --play --timedemo; do
      rc=0
      env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 \
        "$game" "$option" "$work/$case" 2>"$work/game.err" >/dev/null || rc=$?
      [ $rc = 2 ] || fail "$option $case: exit code $rc, not 2: $(cat "$work/game.err")"
      got=$(head -n 1 "$work/game.err")
      [ "$got" = "volantis: $want" ] || fail "$option $case said '$got', not 'volantis: $want'"
      # Not a mistake in the options: no usage, a pointer to it.
      ! grep -q '^usage: volantis' "$work/game.err" || fail "$option $case: the usage after a flight's fault"
      [ "$(sed -n 2p "$work/game.err")" = "see volantis --help" ] || fail "$option $case: no pointer to --help"
    done
  done
  echo "malformed recordings: volantis-replay's message and exit code 2 before any window"
  export KEEP=$work
  own_display 1280x1024x24 "$0" "$game" "$replay" "$golden"
fi
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work" "$VOLANTIS_TEST_HOME"' EXIT

focus() { focus_window "$1"; }
# Waits up to $2 seconds for process $1 to end; its exit code must be 0.
ended() {
  for _ in $(seq $(($2 * 10))); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$1" 2>/dev/null && { kill -KILL "$1"; fail "$3: still running"; }
  wait "$1" || fail "$3: exit code $?"
}
same_trace() { # $1 trace, $2 input, $3 ticks
  "$replay" --ticks "$3" --input "$2" --trace "$work/replay.csv" >/dev/null
  cmp "$1" "$work/replay.csv" || { diff "$1" "$work/replay.csv" | head -5; fail "$4: the trace differs from the replay's"; }
}

# --- --play: the flight, not the player's keys; the end by itself ---
cat >"$work/flight.input" <<'IN'
1-150 39
60-120 32
100-140 107
200-260 37
220-300 stick -32768 0
280-300 button 1
IN
"$game" --play "$work/flight.input" --trace "$work/play.csv" & pid=$!
pids+=($pid)
wid=$(game_window) || fail "no window for --play"
focus "$wid"
# Keys that are neither the game's nor the timeline's leave the flight alone.
xdotool keydown q keydown w
ended $pid 30 "--play"
xdotool keyup q keyup w
[ "$(($(wc -l <"$work/play.csv") - 1))" = 300 ] || fail "--play ran $(($(wc -l <"$work/play.csv") - 1)) ticks, not 300"
same_trace "$work/play.csv" "$work/flight.input" 300 "--play"
echo "--play: 300 ticks, ended by itself while other keys were held, the same trace as volantis-replay"

# --- --play: a key of the game takes over before the end ---
long=$work/long.input
printf '1-4000 39\n' >"$long"   # 20 s of flight
"$game" --play "$long" --record "$work/taken.input" --trace "$work/taken.csv" & pid=$!
pids+=($pid)
wid=$(game_window) || fail "no window for the take-over"
focus "$wid"
sleep 1
xdotool keydown Left
sleep 0.5
xdotool keyup Left
sleep 0.5
kill -0 $pid 2>/dev/null || fail "the take-over ended the game"
xdotool key Escape
ended $pid 10 "the take-over"
ticks=$(($(wc -l <"$work/taken.csv") - 1))
# The player's Left is in the new recording, well before the watched flight's end, and the
# recording replays to what was seen.
grep -Eq "^[0-9]+-[0-9]+ ([0-9]+,)*37(,|$)" "$work/taken.input" ||
  fail "the player's Left was not recorded: $(cat "$work/taken.input")"
same_trace "$work/taken.csv" "$work/taken.input" "$ticks" "the take-over's recording"
echo "--play: Left took over at once; $ticks ticks, the new recording replays to what was seen"

# --- --play --continue: the player flies on ---
head -n 3 "$work/flight.input" >"$work/short.input"   # ends at tick 150
"$game" --play "$work/short.input" --continue --record "$work/whole.input" --trace "$work/whole.csv" & pid=$!
pids+=($pid)
wid=$(game_window) || fail "no window for --continue"
focus "$wid"
sleep 2
kill -0 $pid 2>/dev/null || fail "--continue ended after the recording"
xdotool keydown Right
sleep 0.5
xdotool keyup Right key Escape
ended $pid 10 "--continue"
ticks=$(($(wc -l <"$work/whole.csv") - 1))
[ "$ticks" -gt 250 ] || fail "--continue ran only $ticks ticks"
head -n 151 "$work/whole.csv" >"$work/played.csv"
same_trace "$work/played.csv" "$work/short.input" 150 "--continue's played part"
grep -Eq "^(1[5-9][0-9]|[2-9][0-9]{2}|[0-9]{4,})-[0-9]+ ([0-9]+,)*39(,|$)" "$work/whole.input" ||
  fail "the player's Right after the recording was not recorded: $(cat "$work/whole.input")"
same_trace "$work/whole.csv" "$work/whole.input" "$ticks" "--continue's recording"
# The recording carries the flight's length: played back, it ends on the flight's last tick.
"$game" --play "$work/whole.input" --trace "$work/again.csv" & pid=$!
pids+=($pid)
ended $pid 30 "--play of the recording"
cmp "$work/whole.csv" "$work/again.csv" || fail "--play of the recording is not the flight's trace"
echo "--play --continue: $ticks ticks, the player's after 150; the recording replays to the trace, also in --play"

# --- --timedemo: the golden flight at full speed ---
started=$(date +%s%N)
"$game" --timedemo "$golden/flight.input" --trace "$work/timed.csv" >"$work/timed.out" & pid=$!
pids+=($pid)
ended $pid 60 "--timedemo"
line=$(cat "$work/timed.out")
[[ "$line" =~ ^ticks=3000\ seconds=[0-9]+\.[0-9]{3}\ ticks_per_second=[0-9]+\ tick_ms_p50=[0-9]+\.[0-9]{3}\ tick_ms_p99=[0-9]+\.[0-9]{3}$ ]] ||
  fail "--timedemo printed '$line'"
elapsed_ms=$((($(date +%s%N) - started) / 1000000))
# The figures agree with each other and with the clock: the run lies within the process's life,
# and its ticks, one after another, take at least the half of them at the median or more.
echo "$line" | tr ' =' '\n ' | awk -v elapsed="$elapsed_ms" '
  { v[$1] = $2 }
  END {
    if (v["seconds"] * 1000 > elapsed) { print "seconds=" v["seconds"] " in " elapsed " ms"; exit 1 }
    if (v["seconds"] + 0.002 < v["ticks"] / 2 * v["tick_ms_p50"] / 1000) {
      print "seconds=" v["seconds"] " shorter than half the ticks at the median"; exit 1 }
    if (v["tick_ms_p50"] > v["tick_ms_p99"]) { print "p50 above p99"; exit 1 }
  }' || fail "--timedemo's figures do not add up: $line"
cmp "$work/timed.csv" "$golden/flight.csv" || fail "--timedemo's trace is not the golden one"
echo "--timedemo: $line; the golden trace"
