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
game_window() {
  local w
  for _ in $(seq 100); do
    w=$(xdotool search --name '^Volantis ALPHA !!!$' 2>/dev/null | head -1 || true)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}
# size_of: the size (WxH) of window $1; wait_size: waits up to 5 s for window $1 to be $2 (the
# script's own `fail` tells when it is not).
size_of() { xdotool getwindowgeometry "$1" | awk '/Geometry/ {print $2}'; }
wait_size() { # $1 window, $2 WxH
  for _ in $(seq 50); do
    [ "$(size_of "$1")" = "$2" ] && return
    sleep 0.1
  done
  fail "window is $(size_of "$1"), not $2"
}
