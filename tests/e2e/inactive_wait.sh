#!/usr/bin/env bash
# The game inactive (its focus taken away, paused with P, both) and closed while inactive, under
# Xvfb, with every client's SendEvent requests watched through the X server's RECORD extension
# (send_events.py). While inactive the game rests in its own wait on the X connection. SDL's
# wait (SDL_WaitEventTimeout, SDL 2.26) keeps its wake-up armed while it handles the X event that
# ended the wait, so each such event has SDL send a wake-up message (_SDL_WAKEUP) to the window
# from a second connection; the one sent for the closing event can reach the server after the
# window is destroyed, and the X error then ended the game with exit code 1. Pointer moves over
# the window give the wait events to handle; no wake-up may be sent, and the game ends with exit
# code 0 and no X error.
set -euo pipefail
. "$(dirname "$0")/game_window.sh"
game=$1
here=$(cd "$(dirname "$0")" && pwd)
for tool in xvfb-run xdotool import cmp /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/install-deps.sh test)"; exit 1; }
done
/usr/bin/python3 -c 'import Xlib.ext.record' 2>/dev/null ||
  { echo "python3-xlib is not installed (scripts/install-deps.sh test)"; exit 1; }
if [ "${2:-}" != --inside ]; then
  own_display 1280x1024x24 "$0" "$game"
fi
work=${KEEP:-$(mktemp -d)}
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; [ -n "${KEEP:-}" ] || rm -rf "$work"; rm -rf "$VOLANTIS_TEST_HOME"' EXIT
fail() {
  echo "FAIL: $*"
  echo "--- SendEvent requests seen:"
  cat "$work/sent.txt"
  echo "--- the game's standard error:"
  cat "$work/err.txt" 2>/dev/null || true
  exit 1
}
events() { /usr/bin/python3 "$here/send_events.py" "$@"; }
focus() { focus_window "$1"; }
# Two pictures of the window 0.5 s apart: "still" or "moving".
motion() {
  import -window "$1" rgb:"$work/a.rgb"
  sleep 0.5
  import -window "$1" rgb:"$work/b.rgb"
  cmp -s "$work/a.rgb" "$work/b.rgb" && echo still || echo moving
}
# Pointer moves across the window: motion events for a waiting game to read.
stir() {
  for i in $(seq 12); do
    xdotool mousemove --window "$1" $((40 + 40 * i)) $((40 + 30 * i))
    sleep 0.05
  done
}
# Waits until the watcher has seen a mark sent now: every request made before is in its list.
settle() {
  events mark "$1"
  for _ in $(seq 50); do
    grep -q " ClientMessage $1\$" "$work/sent.txt" && return
    sleep 0.1
  done
  fail "the watcher never saw the mark $1"
}
wakeups() { grep -c ' ClientMessage _SDL_WAKEUP$' "$work/sent.txt" || true; }
no_wakeups() {
  settle "$1"
  local n
  n=$(wakeups)
  [ "$n" = 0 ] || fail "$n SDL wake-up messages (_SDL_WAKEUP) sent by the time the game was $1"
}
take_focus() {
  /usr/bin/python3 "$here/focus_away.py" >"$work/away.txt" & away=$!
  pids+=("$away")
  for _ in $(seq 50); do grep -q taken "$work/away.txt" && return; sleep 0.1; done
  fail "focus_away.py did not take the focus"
}
give_back_focus() {
  kill -TERM $away
  wait $away || true
}

events watch >"$work/sent.txt" 2>"$work/watch.txt" & pids+=($!)
for _ in $(seq 50); do grep -qx recording "$work/sent.txt" && break; sleep 0.1; done
grep -qx recording "$work/sent.txt" || { cat "$work/watch.txt"; fail "the watcher did not start"; }

"$game" >"$work/out.txt" 2>"$work/err.txt" & pid=$!
pids+=("$pid")
wid=$(game_window) || fail "no window"
focus "$wid"
sleep 0.3
[ "$(motion "$wid")" = moving ] || fail "the game does not tick while it has the focus"
# The wait between ticks is the game's own too.
stir "$wid"
no_wakeups ticking

# Inactive by the focus taken away.
take_focus
sleep 0.3
[ "$(motion "$wid")" = still ] || fail "the game ticks on without the focus"
stir "$wid"
no_wakeups unfocused
give_back_focus
focus "$wid"
sleep 0.3
[ "$(motion "$wid")" = moving ] || fail "the game does not tick again with the focus back"

# Inactive by the pause, then also unfocused, and closed as a window manager closes it.
xdotool key p
sleep 0.3
[ "$(motion "$wid")" = still ] || fail "the picture moves while paused"
stir "$wid"
no_wakeups paused
take_focus
sleep 0.3
stir "$wid"
events close "$wid"
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "still running 10 s after the close request"
rc=0
wait $pid || rc=$?
no_wakeups closed
grep -q "^$(printf '0x%x' "$wid") ClientMessage WM_PROTOCOLS\$" "$work/sent.txt" ||
  fail "the watcher did not see the close request sent to the game's window"
[ $rc = 0 ] || fail "exit code $rc after the close request"
! grep -q "X Error\|refused a request" "$work/err.txt" || fail "X error at the end"
echo "inactive (unfocused, paused, both) and closed: no wake-up message, exit code 0"
