#!/usr/bin/env bash
# The timeline of a watched flight in the real game under Xvfb:
# - --play --from N and a link to a moment (&t=SECONDS) start there: the trace is the replay's
#   from tick N + 1; a moment that is not a number is told and the flight opens at its start;
# - the title tells where the flight stands; the keys pause, go to a tenth (the window then shows
#   exactly that tick's frame), step on and back;
# - Enter flies on from the moment: the recording is a whole flight, the watched flight's ticks
#   up to the moment and the player's after, and replayed it gives the rows seen after it.
set -euo pipefail
. "$(dirname "$0")/game_window.sh"
game=$1 replay=$2
for tool in xvfb-run xdotool cmp import convert; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/install-deps.sh test)"; exit 1; }
done
if [ "${3:-}" != --inside ]; then
  own_display 1280x1024x24 "$0" "$game" "$replay"
fi
work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work" "$VOLANTIS_TEST_HOME"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
ended() { # pid seconds what
  for _ in $(seq $(($2 * 10))); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$1" 2>/dev/null && { kill -KILL "$1"; fail "$3: still running"; }
  wait "$1" || fail "$3: exit code $?"
}
title_has() { # window text: waits up to 5 s for the title to hold the text
  for _ in $(seq 50); do
    xdotool getwindowname "$1" | grep -qF -- "$2" && return 0
    sleep 0.1
  done
  fail "the title '$(xdotool getwindowname "$1")' never said '$2'"
}
rows_from() { tail -n +$(($2 + 2)) "$1"; } # the rows after tick $2 of trace $1

cat >"$work/f.input" <<'IN'
1-600 39
60-400 32
100-300 107
350-600 37
IN
"$replay" --ticks 600 --input "$work/f.input" --trace "$work/straight.csv" >/dev/null

# --- --from and a link to a moment ---
"$game" --play "$work/f.input" --from 250 --trace "$work/from.csv" & pid=$!
pids+=($pid)
ended $pid 30 "--play --from"
cmp <(rows_from "$work/from.csv" 0) <(rows_from "$work/straight.csv" 250) ||
  fail "--from 250: not the straight run's rows from tick 251"
link=$("$game" --share "$work/f.input")
"$game" --play "$link&t=1.25" --trace "$work/moment.csv" 2>"$work/moment.err" & pid=$!
pids+=($pid)
ended $pid 30 "--play LINK&t=1.25"
cmp <(rows_from "$work/moment.csv" 0) <(rows_from "$work/straight.csv" 250) ||
  fail "&t=1.25: not the straight run's rows from tick 251"
[ ! -s "$work/moment.err" ] || fail "&t=1.25 said: $(cat "$work/moment.err")"
"$game" --play "$link&t=soon" --trace "$work/soon.csv" 2>"$work/soon.err" & pid=$!
pids+=($pid)
ended $pid 30 "--play LINK&t=soon"
grep -q "the moment t=soon is not a number of seconds; the flight opens at its start" "$work/soon.err" ||
  fail "&t=soon said: $(cat "$work/soon.err")"
cmp "$work/soon.csv" "$work/straight.csv" || fail "&t=soon: not the whole flight"
echo "--from and &t=: the straight run's rows from the moment on; a bad moment told"

# --- the keys, the title and flying on ---
"$game" --play "$work/f.input" --record "$work/new.input" --trace "$work/seen.csv" & pid=$!
pids+=($pid)
wid=$(game_window) || fail "no window for --play"
focus_window "$wid"
title_has "$wid" "watching"
xdotool key p
title_has "$wid" "paused"
xdotool key 5
title_has "$wid" "tick 300 of 600"
# The window shows the frame of tick 300, paused, and nothing else on it.
sleep 0.3
import -window "$wid" "$work/shown.png"
"$replay" --ticks 300 --input "$work/f.input" --frame 300="$work/frame-300.png" >/dev/null
cmp <(convert "$work/shown.png" -depth 8 rgb:-) <(convert "$work/frame-300.png" -depth 8 rgb:-) ||
  fail "the window does not show the frame of tick 300 after the jump"
xdotool key period period
title_has "$wid" "tick 302 of 600"
xdotool key comma
title_has "$wid" "tick 301 of 600"
xdotool key bracketleft
title_has "$wid" "speed 1/2, paused"
xdotool key Return
title_has "$wid" "flying on from tick 301"
xdotool keydown Left
sleep 0.5
xdotool keyup Left
sleep 3.5
kill -0 $pid 2>/dev/null || fail "the game ended after the recording's end though flown on"
xdotool key Escape
ended $pid 10 "flying on"
ticks=$(tail -1 "$work/seen.csv" | cut -d, -f1)
[ "$ticks" -gt 700 ] || fail "flown on to tick $ticks only"
"$replay" --ticks "$ticks" --input "$work/new.input" --trace "$work/new.csv" >/dev/null
cmp <(rows_from "$work/new.csv" 0 | head -301) <(rows_from "$work/straight.csv" 0 | head -301) ||
  fail "the new flight's first 301 ticks are not the watched flight's"
# What was seen after flying on: the rows after the last row of tick 302's step.
line=$(grep -n '^302,' "$work/seen.csv" | tail -1 | cut -d: -f1)
cmp <(tail -n +"$line" "$work/seen.csv") <(rows_from "$work/new.csv" 301) ||
  fail "the new recording does not replay to what was seen after flying on"
grep -Eq "^(30[2-9]|3[1-9][0-9]|[4-9][0-9]{2})-[0-9]+ ([0-9]+,)*37(,|$)" "$work/new.input" ||
  fail "the player's Left was not recorded: $(cat "$work/new.input")"
echo "keys, title and flying on from tick 301: $ticks ticks, the new recording replays to what was seen"
