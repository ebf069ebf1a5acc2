# Sourced by the real-window tests.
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
