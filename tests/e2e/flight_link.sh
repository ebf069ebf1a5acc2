#!/usr/bin/env bash
# A flight shared as a link, on the desktop:
# - volantis --share prints the golden flight's link: the bare fragment without a page in the
#   settings, the page's address before it with one; volantis-replay --input LINK then gives the
#   golden trace and frame hashes;
# - damaged, cut, tampered, oversized, foreign-version and non-flight links are each told in one
#   line, `volantis: ...`, exit code 2, before any window (there is no display to open one on),
#   and by volantis-replay the same way;
# - a file holding a link is read as that link, "-" reads standard input; flights without a tick
#   (an empty file, comments only, /proc's files) are refused with exit code 2 and no usage;
# - --share refuses what no player takes (4 MiB of recording) with the player's words, and tells a
#   standard output that refuses the link; a long argument is cut in the message;
# - under Xvfb, --play LINK shows the flight tick for tick: the same trace as volantis-replay; so
#   do --play FILE holding a link and --timedemo - reading a link longer than one argument holds.
set -euo pipefail
. "$(dirname "$0")/game_window.sh"
game=$1 replay=$2 golden=$3
for tool in xvfb-run xdotool cmp python3; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/install-deps.sh test)"; exit 1; }
done
work=${KEEP:-$(mktemp -d)}
fail() { echo "FAIL: $*"; exit 1; }

if [ "${4:-}" != --inside ]; then
  trap '[ -n "${KEEP:-}" ] || rm -rf "$work" "$VOLANTIS_TEST_HOME"' EXIT
  # --- --share: the fragment, or the page's link ---
  fragment=$("$game" --share "$golden/flight.input")
  [[ "$fragment" =~ ^#flight=[A-Za-z0-9_-]+$ ]] || fail "--share without a page printed '$fragment'"
  code=${fragment#\#flight=}
  [ ${#code} -lt 200 ] || fail "the golden flight's code has ${#code} characters"
  printf 'web-page = https://example.org/volantis/\n' >"$work/page.conf"
  link=$("$game" --config "$work/page.conf" --share "$golden/flight.input")
  [ "$link" = "https://example.org/volantis/$fragment" ] || fail "--share with a page printed '$link'"
  [ "$("$game" --share "$link")" = "$fragment" ] || fail "--share of the link is not its fragment"
  echo "--share: $fragment (${#code} characters of code); with web-page: $link"

  # --- the golden flight through its link ---
  LC_ALL=C "$replay" --ticks 3000 --input "$link" --trace "$work/link.csv" --hashes "$work/link.hashes" >/dev/null
  cmp "$work/link.csv" "$golden/flight.csv" || fail "the link's trace is not the golden one"
  cmp "$work/link.hashes" "$golden/flight.hashes" || fail "the link's frame hashes are not the golden ones"
  echo "volantis-replay --input LINK: the golden trace and frame hashes"

  # --- links that are not played: crafted with a good frame where the case needs one ---
  frame() { # version and payload in hex -> code
    python3 -c 'import sys, zlib, base64
b = bytes.fromhex(sys.argv[1])
b += zlib.crc32(b).to_bytes(4, "little")
print(base64.urlsafe_b64encode(b).decode().rstrip("="))' "$1"
  }
  damaged="the flight link is damaged (cut short or changed): nothing of it is played"
  changed=${code:0:10}$([ "${code:10:1}" = A ] && echo B || echo A)${code:11}
  # A varint of 720001 ticks: one tick more than an hour.
  hour_and_tick=$(frame 0181f92b000001)
  cases=(
    "cut|${link:0:${#link}-1}|$damaged"
    "changed|https://example.org/volantis/#flight=$changed|$damaged"
    "bare changed|$changed|no file '${changed:0:57}...', and as a flight link: $damaged"
    "percent-encoded changed|https://example.org/volantis/%23flight=$changed|$damaged"
    "missing file with a #|$work/flights/#1.rec|no file '$work/flights/#1.rec', and as a flight link: not a flight link: its fragment does not start with #flight="
    "foreign version|#flight=$(frame 020100000001)|the flight link is of version 2, made by another version of Volantis; this one reads version 1"
    "oversized|#flight=$hour_and_tick|the flight lasts 720001 ticks (3600.005 s), more than the hour a link may hold (720000 ticks)"
    "not a flight|https://example.org/volantis/#level=2|not a flight link: its fragment does not start with #flight="
  )
  for case in "${cases[@]}"; do
    IFS='|' read -r name bad want <<<"$case"
    for option in --play --timedemo --share; do
      rc=0
      env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 \
        "$game" "$option" "$bad" 2>"$work/game.err" >"$work/game.out" || rc=$?
      [ $rc = 2 ] || fail "$option $name: exit code $rc, not 2: $(cat "$work/game.err")"
      [ ! -s "$work/game.out" ] || fail "$option $name printed $(cat "$work/game.out")"
      got=$(head -n 1 "$work/game.err")
      [ "$got" = "volantis: $want" ] || fail "$option $name said '$got', not 'volantis: $want'"
    done
    rc=0
    "$replay" --ticks 1 --input "$bad" 2>"$work/replay.err" >/dev/null || rc=$?
    [ $rc = 2 ] || fail "volantis-replay $name: exit code $rc"
    [ "$(head -n 1 "$work/replay.err")" = "volantis-replay: $want" ] ||
      fail "volantis-replay $name said '$(head -n 1 "$work/replay.err")'"
  done
  echo "damaged, cut, changed, foreign, oversized and other links: told in one line, exit code 2, nothing played"

  # --- flights in files and on standard input ---
  # A link percent-encoded on its way is the link.
  [ "$("$game" --share "https://example.org/volantis/%23flight=$code")" = "$fragment" ] ||
    fail "--share of a percent-encoded link is not its fragment"
  # A file holding a link (as --share writes it) is that link, for every reader; so is standard input.
  "$game" --config "$work/page.conf" --share "$golden/flight.input" >"$work/golden.link"
  for input in "$work/golden.link" -; do
    LC_ALL=C "$replay" --ticks 3000 --input "$input" --trace "$work/file.csv" <"$work/golden.link" >/dev/null
    cmp "$work/file.csv" "$golden/flight.csv" || fail "volantis-replay --input $input: not the golden trace"
    [ "$("$game" --share "$input" <"$work/golden.link")" = "$fragment" ] || fail "--share $input is not the fragment"
  done
  echo "a file holding a link and standard input (-): the golden flight"
  # Flights without a tick are refused by every reader, exit code 2; no usage after the line.
  : >"$work/empty.input"
  printf '# a flight

   # to come
' >"$work/comments.input"
  for flight in "$work/empty.input" "$work/comments.input" /proc/self/status -; do
    want="$flight: the flight holds no ticks: there is nothing to play"
    [ "$flight" != - ] || want="standard input: the flight holds no ticks: there is nothing to play"
    for option in --play --timedemo --share; do
      rc=0
      env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 \
        "$game" "$option" "$flight" </dev/null 2>"$work/game.err" >"$work/game.out" || rc=$?
      [ $rc = 2 ] || fail "$option $flight: exit code $rc, not 2: $(cat "$work/game.err")"
      [ ! -s "$work/game.out" ] || fail "$option $flight printed $(cat "$work/game.out")"
      [ "$(head -n 1 "$work/game.err")" = "volantis: $want" ] || fail "$option $flight said '$(head -n 1 "$work/game.err")'"
      ! grep -q '^usage:' "$work/game.err" || fail "$option $flight: the usage after a flight's fault"
    done
    rc=0
    "$replay" --ticks 10 --input "$flight" </dev/null 2>"$work/replay.err" >/dev/null || rc=$?
    [ $rc = 2 ] || fail "volantis-replay --input $flight: exit code $rc, not 2"
    [ "$(cat "$work/replay.err")" = "volantis-replay: $want" ] || fail "volantis-replay --input $flight said '$(cat "$work/replay.err")'"
  done
  echo "empty, comments only, /proc/self/status, empty standard input: refused, exit code 2"

  # --- what --share refuses: what no player takes, in the player's words ---
  # The stick moved every tick for 14 minutes unpacks to more than 4 MiB.
  python3 -c 'import sys
with open(sys.argv[1], "w") as f:
    for t in range(1, 170001):
        f.write(f"{t}-{t} stick {1000 if t % 2 else -1000} 0\n")' "$work/busy.input"
  rc=0
  "$game" --share "$work/busy.input" 2>"$work/game.err" >"$work/game.out" || rc=$?
  [ $rc = 2 ] || fail "--share of 4 MiB of recording: exit code $rc, not 2"
  [ "$(cat "$work/game.err")" = "volantis: $work/busy.input: the flight link unpacks to a recording of more than 4 MiB, more than a player takes" ] ||
    fail "--share of 4 MiB of recording said '$(cat "$work/game.err")'"
  [ ! -s "$work/game.out" ] || fail "--share of 4 MiB of recording printed a link"
  # A link written nowhere is told.
  rc=0
  "$game" --share "$golden/flight.input" 2>"$work/game.err" >/dev/full || rc=$?
  [ $rc = 1 ] || fail "--share >/dev/full: exit code $rc, not 1"
  [ "$(cat "$work/game.err")" = "volantis: cannot write the link to standard output: No space left on device" ] ||
    fail "--share >/dev/full said '$(cat "$work/game.err")'"
  # A long argument that is neither file nor link is cut in the message.
  long=$(head -c 120000 /dev/zero | tr '\0' a)/x
  rc=0
  "$game" --play "$long" 2>"$work/game.err" >/dev/null || rc=$?
  [ $rc = 2 ] || fail "a 120 KB argument: exit code $rc"
  [ "$(head -n 1 "$work/game.err")" = "volantis: cannot read $(head -c 57 <<<"$long")...: File name too long" ] ||
    fail "a 120 KB argument said $(head -c 300 "$work/game.err")"
  [ "$(wc -c <"$work/game.err")" -lt 200 ] || fail "a 120 KB argument: $(wc -c <"$work/game.err") bytes of message"
  echo "--share: more than a player takes refused, a refused standard output told; a long argument cut"
  export KEEP=$work
  own_display 1024x768x24 "$0" "$game" "$replay" "$golden"
fi
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work" "$VOLANTIS_TEST_HOME"' EXIT

# --- --play LINK in the window: a short flight, tick for tick ---
cat >"$work/short.input" <<'IN'
1-150 39
60-120 32
100-140 107
200-260 37
220-300 stick -32768 0
280-300 button 1
IN
short=$("$game" --share "$work/short.input")
"$game" --play "https://example.org/volantis/$short" --trace "$work/play.csv" & pid=$!
pids+=($pid)
for _ in $(seq 300); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && { kill -KILL $pid; fail "--play LINK still running after 30 s"; }
wait $pid || fail "--play LINK: exit code $?"
"$replay" --ticks 300 --input "$work/short.input" --trace "$work/replay.csv" >/dev/null
cmp "$work/play.csv" "$work/replay.csv" || fail "--play LINK's trace is not the replay's of the file"
echo "--play LINK: 300 ticks, the trace of the recording it was made from"

# --- a file holding the link, and a link too long for one argument on standard input ---
"$game" --share "$work/short.input" >"$work/short.link"
"$game" --play "$work/short.link" --trace "$work/file.csv" & pid=$!
pids+=($pid)
for _ in $(seq 300); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && { kill -KILL $pid; fail "--play FILE holding a link still running after 30 s"; }
wait $pid || fail "--play FILE holding a link: exit code $?"
cmp "$work/file.csv" "$work/replay.csv" || fail "--play FILE holding a link: not the recording's trace"
# 3,000 ticks of the stick and all 32 buttons changing every tick: a link of about 150 KiB.
python3 -c 'import sys
with open(sys.argv[1], "w") as f:
    for t in range(1, 3001):
        f.write(f"{t}-{t} stick {t * 7 % 60000 - 30000} {t * 13 % 60000 - 30000}\n")
        if t % 2:
            f.write(f"{t}-{t} button " + ",".join(str(b) for b in range(1, 33)) + "\n")' "$work/long.input"
"$game" --share "$work/long.input" >"$work/long.link"
[ "$(wc -c <"$work/long.link")" -gt 131072 ] || fail "the long link has only $(wc -c <"$work/long.link") characters"
"$game" --timedemo - --trace "$work/long.csv" <"$work/long.link" >"$work/long.out" || fail "--timedemo -: exit code $?"
grep -q '^ticks=3000 ' "$work/long.out" || fail "--timedemo - printed $(cat "$work/long.out")"
"$replay" --ticks 3000 --input "$work/long.input" --trace "$work/replay.csv" >/dev/null
cmp "$work/long.csv" "$work/replay.csv" || fail "--timedemo -: not the recording's trace"
echo "--play FILE holding a link, --timedemo - with a link of $(wc -c <"$work/long.link") characters: the recording's trace"
