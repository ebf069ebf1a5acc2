#!/usr/bin/env bash
# The picture at other sizes, under Xvfb (1280 x 1024):
# - --scale 2 opens a 1280 x 960 window that is the frame doubled pixel for pixel: the game is
#   stopped by giving another window the focus, and the picture on screen then equals the
#   replay's frame of the recorded flight at the last tick, each pixel a 2 x 2 block;
# - at scale 1 the game goes on showing while its window is resized and back;
# - under a window manager, --fullscreen covers the screen with the frame at scale 2 centred on
#   black, Alt+Enter goes back to the 640 x 480 window and F11 to fullscreen again;
# - after F11 into fullscreen and back at scale 1, P: the window shows the last tick's frame.
set -euo pipefail
. "$(dirname "$0")/game_window.sh"
game=$1 replay=$2
for tool in xvfb-run xdotool import convert python3 openbox; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/install-deps.sh test)"; exit 1; }
done
if [ "${3:-}" != --inside ]; then
  own_display 1280x1024x24 "$0" "$game" "$replay"
fi
work=${KEEP:-$(mktemp -d)}
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; [ -n "${KEEP:-}" ] || rm -rf "$work" "$VOLANTIS_TEST_HOME"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

find_window() { game_window || fail "no window for process $1"; } # the only game running
# The game keeps flying: the picture in window or root $1 (of size $2) is the game's, the sky
# its most common colour, and it changes.
shows_sky() { # $1 window or root, $2 WxH
  import -window "$1" "$work/now.png"
  sleep 0.3
  import -window "$1" "$work/later.png"
  convert "$work/now.png" -depth 8 rgb:"$work/now.rgb"
  convert "$work/later.png" -depth 8 rgb:"$work/later.rgb"
  python3 - "$work/now.rgb" "$2" "$work/later.rgb" <<'PY' || fail "after the switch to $2 the picture is not the game's"
import sys
from collections import Counter
s = open(sys.argv[1], "rb").read()
assert s != open(sys.argv[3], "rb").read(), "the picture stands still"
W, H = map(int, sys.argv[2].split("x"))
assert len(s) == W * H * 3, len(s)
px = lambda x, y: s[(y * W + x) * 3:(y * W + x) * 3 + 3]
colours = Counter(px(x, y) for y in range(H // 8, H - H // 8, 4) for x in range(0, W, 4))
common, share = colours.most_common(1)[0]
assert common == bytes([87, 111, 160]), f"the most common colour is {common}, not the sky"
assert len(colours) > 20, f"only {len(colours)} colours: no landscape"
PY
}

# --- scale 2, compared with the replay ---
"$game" --scale 2 --trace "$work/game.csv" --record "$work/flight.input" & pid=$!
pids+=($pid)
wid=$(find_window)
wait_size "$wid" 1280x960
focus_window "$wid"
sleep 1
# Another game takes the focus: the first one stops ticking and keeps its last frame. (Each
# start names its scale: the game remembers the last one.)
"$game" --scale 1 & other=$!
pids+=($other)
owid=
for _ in $(seq 100); do
  owid=$(xdotool search --name '^Volantis ALPHA !!!$' 2>/dev/null | grep -vx "$wid" | head -1 || true)
  [ -n "$owid" ] && break
  sleep 0.1
done
[ -n "$owid" ] || fail "no second window"
xdotool windowmove --sync "$owid" 0 1000 2>/dev/null || xdotool windowmove "$owid" 0 1000 # clear of the first
focus_window "$owid"
sleep 1
import -window "$wid" "$work/shot.png"
# The stopped game ends first: the focus must not come back to it before.
kill -TERM $pid
wait $pid || fail "the scaled game did not end with exit code 0"
kill -TERM $other
wait $other || true
ticks=$(($(wc -l <"$work/game.csv") - 1))
[ "$ticks" -ge 10 ] || fail "only $ticks ticks"
"$replay" --ticks "$ticks" --input "$work/flight.input" --frame "$ticks=$work/frame.png" >/dev/null
convert "$work/shot.png" -depth 8 rgb:"$work/shot.rgb"
convert "$work/frame.png" -depth 8 rgb:"$work/frame.rgb"
python3 - "$work/shot.rgb" "$work/frame.rgb" <<'PY' || fail "the window is not the frame doubled"
import sys
shot, frame = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
assert len(frame) == 640 * 480 * 3, len(frame)
assert len(shot) == 1280 * 960 * 3, len(shot)
bad = 0
for y in range(960):
    row, src = shot[y * 3840:(y + 1) * 3840], frame[(y // 2) * 1920:(y // 2 + 1) * 1920]
    doubled = b"".join(src[x * 3:x * 3 + 3] * 2 for x in range(640))
    if row != doubled:
        bad += 1
        if bad == 1:
            x = next(i for i in range(3840) if row[i] != doubled[i]) // 3
            print(f"first difference at {x},{y}")
assert bad == 0, f"{bad} rows differ"
print("scale 2: the window is the replay's last frame doubled")
PY

# --- scale 1: the window's picture changes size under the game and back ---
# At scale 1 the game draws in the memory of the window's picture; a resize takes that memory
# away, and the game must go on showing (copied) and move back in at 640 x 480.
"$game" --scale 1 & pid=$!
pids+=($pid)
wid=$(find_window)
wait_size "$wid" 640x480
focus_window "$wid"
sleep 0.5
xdotool windowsize "$wid" 700 500
wait_size "$wid" 700x500
sleep 0.5
shows_sky "$wid" 700x500
xdotool windowsize "$wid" 640 480
wait_size "$wid" 640x480
sleep 0.5
shows_sky "$wid" 640x480
kill -TERM $pid
wait $pid || fail "the resized game did not end with exit code 0"
echo "scale 1: the game shows through a change of the window's size and back"

# --- fullscreen under a window manager ---
openbox >/dev/null 2>&1 & wm=$!
pids+=($wm)
sleep 1
"$game" --fullscreen & pid=$!
pids+=($pid)
wid=$(find_window)
wait_size "$wid" 1280x1024
sleep 1
import -window root "$work/full.png"
convert "$work/full.png" -depth 8 rgb:"$work/full.rgb"
python3 - "$work/full.rgb" <<'PY' || fail "fullscreen is not the frame at scale 2 centred on black"
import sys
s = open(sys.argv[1], "rb").read()
W, H = 1280, 1024
assert len(s) == W * H * 3
px = lambda x, y: s[(y * W + x) * 3:(y * W + x) * 3 + 3]
for y in list(range(0, 32)) + list(range(992, 1024)):
    assert s[y * W * 3:(y + 1) * W * 3] == bytes(W * 3), f"row {y} is not black"
for y in range(32, 992, 2):
    for x in range(0, W, 2):
        a = px(x, y)
        assert a == px(x + 1, y) == px(x, y + 1) == px(x + 1, y + 1), f"block at {x},{y}"
from collections import Counter
common = Counter(px(x, y) for y in range(32, 992, 8) for x in range(0, W, 8)).most_common(1)[0][0]
assert common == bytes([87, 111, 160]), f"the most common colour is {common}, not the sky"
print("fullscreen: 1280 x 960 at scale 2 between black bands")
PY
# The game keeps flying through each switch: back at scale 1 the frame is drawn straight into the
# window's picture again, and fullscreen once more shows it scaled.
focus_window "$wid"
xdotool key alt+Return
wait_size "$wid" 640x480
sleep 0.5
shows_sky "$wid" 640x480
xdotool key F11
wait_size "$wid" 1280x1024
sleep 0.5
shows_sky root 1280x1024
echo "Alt+Enter and F11 switch fullscreen off and on, the game showing throughout"
xdotool key Escape
wait $pid || fail "exit code after Escape"

# After F11 into fullscreen and back at scale 1, P: the paused window shows the last tick's
# frame (the replay's), not one the refresh held back before it.
"$game" --scale 1 --windowed --record "$work/paused.input" --trace "$work/paused.csv" & pid=$!
pids+=($pid)
wid=$(find_window)
wait_size "$wid" 640x480
focus_window "$wid"
xdotool key F11
wait_size "$wid" 1280x1024
sleep 0.3
xdotool key F11
wait_size "$wid" 640x480
xdotool keydown Right
sleep 0.5
xdotool key p
xdotool keyup Right
sleep 0.5
import -window "$wid" "$work/paused.png"
xdotool key Escape
wait $pid || fail "exit code after the pause"
ticks=$(($(wc -l <"$work/paused.csv") - 1))
"$replay" --ticks "$ticks" --input "$work/paused.input" --frame "$ticks=$work/paused.frame.png" >/dev/null
convert "$work/paused.png" -depth 8 rgb:"$work/paused.rgb"
convert "$work/paused.frame.png" -depth 8 rgb:"$work/paused.frame.rgb"
cmp -s "$work/paused.rgb" "$work/paused.frame.rgb" ||
  fail "paused after F11 and back: the window is not the frame of the last tick ($ticks)"
echo "F11 and back, then P: the window shows the last tick's frame"
# Nothing of this test outlives it: the window manager ends before the X server does.
kill -TERM $wm
wait $wm || true
