#!/usr/bin/env bash
# A flight shared as a link, on the desktop:
# - volantis --share prints the golden flight's link: the bare fragment without a page in the
#   settings, the page's address before it with one; volantis-replay --input LINK then gives the
#   golden trace and frame hashes;
# - damaged, cut, tampered, oversized, foreign-version and non-flight links are each told in one
#   line, `volantis: ...`, exit code 2, before any window (there is no display to open one on),
#   and by volantis-replay the same way;
# - under Xvfb, --play LINK shows the flight tick for tick: the same trace as volantis-replay.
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
    "bare changed|$changed|no file '${changed:0:24}...', and as a flight link: $damaged"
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
