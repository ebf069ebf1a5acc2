#!/usr/bin/env bash
# Pause and screenshots in the real game under Xvfb, with a home folder of the test's own whose
# pictures folder xdg-user-dir names:
# - P stops the ticks (the picture stands still) and Pause starts them again (it moves);
# - F12 and Print Screen save PNGs under <pictures>/Volantis/ and print their paths; taken while
#   paused just before Escape, they equal volantis-replay's frame of the last tick, and the
#   recording of the paused flight replays to the game's trace;
# - a pictures folder that cannot be made is told on standard error and the game goes on (the
#   home's user-dirs.dirs read, a relative XDG_CONFIG_HOME ignored).
set -euo pipefail
. "$(dirname "$0")/game_window.sh"
game=$1 replay=$2
for tool in xvfb-run xdotool import convert identify cmp xdg-user-dir; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/install-deps.sh test)"; exit 1; }
done
if [ "${3:-}" != --inside ]; then
  own_display 1280x1024x24 "$0" "$game" "$replay"
fi
work=${KEEP:-$(mktemp -d)}
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; [ -n "${KEEP:-}" ] || rm -rf "$work"; rm -rf "$VOLANTIS_TEST_HOME"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
focus() { focus_window "$1"; }
# Two pictures of the window 0.5 s apart: "still" or "moving".
motion() {
  import -window "$1" rgb:"$work/a.rgb"
  sleep 0.5
  import -window "$1" rgb:"$work/b.rgb"
  cmp -s "$work/a.rgb" "$work/b.rgb" && echo still || echo moving
}
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$XDG_CONFIG_HOME"
set_pictures() { echo "XDG_PICTURES_DIR=\"$1\"" >"$XDG_CONFIG_HOME/user-dirs.dirs"; }
set_pictures '$HOME/Bilder'
[ "$(xdg-user-dir PICTURES)" = "$HOME/Bilder" ] || fail "xdg-user-dir does not read the test's home"

# --- pause, resume and screenshots ---
"$game" --record "$work/flight.input" --trace "$work/game.csv" >"$work/out.txt" 2>"$work/err.txt" & pid=$!
pids+=($pid)
wid=$(game_window) || fail "no window"
focus "$wid"
xdotool keydown Right keydown space
sleep 0.5
[ "$(motion "$wid")" = moving ] || fail "the game does not move before the pause"
xdotool key p
sleep 0.2
[ "$(motion "$wid")" = still ] || fail "the picture moves while paused"
sleep 1
[ "$(motion "$wid")" = still ] || fail "the picture moves while paused, a second later"
xdotool key F12
xdotool key Pause
sleep 0.2
[ "$(motion "$wid")" = moving ] || fail "the game does not go on after Pause"
xdotool keyup Right keyup space
sleep 0.3
xdotool key p
sleep 0.3
xdotool key F12 key Print key Escape
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
wait $pid || fail "exit code $? after Escape"

ticks=$(($(wc -l <"$work/game.csv") - 1))
[ "$ticks" -ge 50 ] || fail "only $ticks ticks"
"$replay" --ticks "$ticks" --input "$work/flight.input" --trace "$work/replay.csv" \
  --frame "$ticks=$work/frame.png" >/dev/null
cmp "$work/game.csv" "$work/replay.csv" || fail "the paused flight does not replay to its trace"

mapfile -t shots <"$work/out.txt"
[ "${#shots[@]}" = 3 ] || fail "${#shots[@]} paths printed, not 3: ${shots[*]:-}"
convert "$work/frame.png" -depth 8 rgb:"$work/frame.rgb"
n=0
for shot in "${shots[@]}"; do
  n=$((n + 1))
  case "$shot" in
    "$HOME/Bilder/Volantis/volantis-"[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]-[0-9][0-9][0-9][0-9][0-9][0-9]*.png) ;;
    *) fail "screenshot $n is at '$shot'" ;;
  esac
  [ "$(identify -format '%m %wx%h' "$shot")" = "PNG 640x480" ] || fail "$shot is not a 640 x 480 PNG"
  [ $n = 1 ] && continue # taken at a tick the trace does not tell
  convert "$shot" -depth 8 rgb:"$work/shot.rgb"
  cmp -s "$work/shot.rgb" "$work/frame.rgb" || fail "screenshot $n is not the replay's frame of tick $ticks"
done
[ "$(printf '%s\n' "${shots[@]}" | sort -u | wc -l)" = 3 ] || fail "a screenshot overwrote another"
[ "$(find "$HOME/Bilder/Volantis" -type f | wc -l)" = 3 ] || fail "not 3 files in the pictures folder"
if grep -v '^AL lib\|^ALSA lib' "$work/err.txt" | grep -q .; then fail "messages: $(cat "$work/err.txt")"; fi
echo "pause: still while paused, moving after; 3 screenshots, the last two the replay's frame of tick $ticks"

# --- a pictures folder that cannot be made ---
echo "a file" >"$work/plain"
set_pictures "$work/plain/pictures"
# A relative XDG_CONFIG_HOME is no folder (the base directory rules): the home's is read, not
# this one beside the game.
mkdir -p "$work/relative"
echo "XDG_PICTURES_DIR=\"$work/elsewhere\"" >"$work/relative/user-dirs.dirs"
(cd "$work" && XDG_CONFIG_HOME=relative exec "$game") >"$work/out.txt" 2>"$work/err.txt" & pid=$!
pids+=($pid)
wid=$(game_window) || fail "no window"
focus "$wid"
sleep 0.3
xdotool key F12
# Told by the writer's thread once the shot is encoded: a while in a sanitizer build.
told() { grep -q "^volantis: cannot write a screenshot in $work/plain/pictures/Volantis" "$work/err.txt"; }
for _ in $(seq 100); do told && break; sleep 0.1; done
told ||
  fail "no message for the folder that cannot be made: $(cat "$work/err.txt")"
[ ! -s "$work/out.txt" ] || fail "a path was printed: $(cat "$work/out.txt")"
[ "$(motion "$wid")" = moving ] || fail "the game stopped after the failed screenshot"
xdotool key Escape
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
wait $pid || fail "exit code $? after the failed screenshot"
echo "a pictures folder that cannot be made: told on standard error, the game went on"
