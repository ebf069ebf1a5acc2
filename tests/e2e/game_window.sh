# Sourced by the real-window tests.
# Each test runs with settings and a remembered window of its own, none at first, never the
# user's: folders made once (before and after the script re-runs itself under xvfb-run) and
# removed by the script's exit trap ("$VOLANTIS_TEST_HOME").
if [ -z "${VOLANTIS_TEST_HOME:-}" ]; then
  VOLANTIS_TEST_HOME=$(mktemp -d)
  export VOLANTIS_TEST_HOME XDG_CONFIG_HOME=$VOLANTIS_TEST_HOME/config XDG_STATE_HOME=$VOLANTIS_TEST_HOME/state
fi
# own_display WxHxD SCRIPT ARG...: runs the script again under an X server of its own, with
# --inside after its arguments, and does not come back.
own_display() {
  local screen=$1
  shift
  # A server number of our own: one just shut down by a test before may linger under its number.
  # -noreset: between one game's end and the next start the server has no client, and a reset
  # then refuses the next game's connection.
  exec xvfb-run -a -n $((100 + $$ % 800)) -s "-screen 0 $screen -noreset" "$@" --inside
}
# game_window: prints the id of the game's window once it appears (within 10 s); fails without.
# A watched flight's title goes on with the timeline.
game_window() {
  local w
  for _ in $(seq 100); do
    w=$(xdotool search --name '^Volantis ALPHA !!!( - .*)?$' 2>/dev/null | head -1 || true)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}
# size_of: the size (WxH) of window $1; wait_size: waits up to 5 s for window $1 to be $2 (the
# script's own `fail` tells when it is not).
# Gives window $1 the input focus. A busy machine maps a new window late, and focusing it before
# it is viewable fails (BadMatch): tried again for up to five seconds.
focus_window() {
  for _ in $(seq 50); do
    xdotool windowfocus --sync "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  xdotool windowfocus "$1"
}
size_of() { xdotool getwindowgeometry "$1" | awk '/Geometry/ {print $2}'; }
wait_size() { # $1 window, $2 WxH
  for _ in $(seq 50); do
    [ "$(size_of "$1")" = "$2" ] && return
    sleep 0.1
  done
  fail "window is $(size_of "$1"), not $2"
}
# fullscreen_picture MODE RENDERER TOLERANCE WxH: the game fullscreen under the running window
# manager in fill mode MODE, drawn by RENDERER, on a screen of size WxH; some ticks, then the
# focus taken away (the game stops on its last frame), the screen taken and checked against the
# replay's frame of that tick by check_picture.py (blended pixels within TOLERANCE). Uses the
# script's $game, $replay, $work, $here, pids, fail and slow_game_window.
fullscreen_picture() {
  local tag=$1-$2 pid wid away ticks lsan=${LSAN_OPTIONS:-}
  # Mesa's driver leaves a few bytes behind in code it unloads, which the sanitizer build's leak
  # check can neither name nor tell from ours: it is left out for the GPU runs only.
  [ "$2" != gpu ] || lsan=${lsan:+$lsan:}detect_leaks=0
  LSAN_OPTIONS=$lsan "$game" --fullscreen --fit "$1" --renderer "$2" --trace "$work/$tag.csv" --record "$work/$tag.input" \
    2>"$work/$tag.err" & pid=$!
  pids+=($pid)
  wid=$(slow_game_window) || fail "no window ($tag)"
  wait_size "$wid" "$4"
  # Who draws: OpenGL (Mesa's driver in the process) for gpu only.
  if grep -q '_dri\.so' "/proc/$pid/maps"; then
    [ "$2" = gpu ] || fail "$tag: OpenGL loaded by the software renderer"
  else
    [ "$2" != gpu ] || fail "$tag: no OpenGL driver loaded: $(cat "$work/$tag.err")"
  fi
  # Some ticks first: llvmpipe draws a 4K picture in a good part of a second, and a busy machine
  # or the sanitizer build slows it further, so the trace's rows are waited for, not a time.
  for _ in $(seq 1200); do
    [ -e "$work/$tag.csv" ] && [ "$(wc -l <"$work/$tag.csv")" -gt 10 ] && break
    sleep 0.1
  done
  # The game stops while another window has the focus, showing its last frame.
  /usr/bin/python3 "$here/focus_away.py" >"$work/away.txt" & away=$!
  pids+=($away)
  for _ in $(seq 50); do grep -q taken "$work/away.txt" && break; sleep 0.1; done
  sleep 0.5
  import -window root "$work/$tag.png"
  kill -TERM $pid
  wait $pid || fail "$tag: exit code: $(cat "$work/$tag.err")"
  kill -TERM $away
  wait $away || true
  ticks=$(($(wc -l <"$work/$tag.csv") - 1))
  [ "$ticks" -ge 10 ] || fail "$tag: only $ticks ticks"
  "$replay" --ticks "$ticks" --input "$work/$tag.input" --frame "$ticks=$work/$tag.frame.png" >/dev/null
  convert "$work/$tag.png" -depth 8 rgb:"$work/$tag.rgb"
  convert "$work/$tag.frame.png" -depth 8 rgb:"$work/$tag.frame.rgb"
  /usr/bin/python3 "$here/check_picture.py" "$work/$tag.rgb" "${4%x*}" "${4#*x}" "$work/$tag.frame.rgb" "$1" "$3" ||
    fail "$tag: the picture is not the frame as the fill mode places and scales it"
  rm -f "$work/$tag.png" "$work/$tag.rgb"
}
