#!/usr/bin/env bash
# Time and size of clips (volantis-replay --clip): the golden 15-second flight and a minute of the
# circling, firing flight, each on one core (taskset) and on as many as the encoder takes (up to
# four threads), beside the replay alone for the game's share of the time.
# Usage: bench/clip_time.sh build/volantis-replay [ROUNDS]
set -euo pipefail
replay=$1 rounds=${2:-3}
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The best of the rounds, in seconds of wall time.
best() {
  local best="" t TIMEFORMAT=%R
  for _ in $(seq "$rounds"); do
    t=$( { time "$@" >/dev/null 2>&1; } 2>&1)
    best=$(python3 -c "print(min(float('$t'), float('${best:-$t}')))")
  done
  echo "$best"
}
printf '| flight | length | cores | clip seconds | game alone | size (bytes) |\n|---|---|---|---|---|---|\n'
for flight in "golden $here/tests/golden/flight.input 3000" "minute $here/tests/golden/circling.input 12000"; do
  set -- $flight
  name=$1 input=$2 ticks=$3
  alone=$(best taskset -c 0 "$replay" --ticks "$ticks" --input "$input")
  for cores in 1 all; do
    run=("$replay" --clip "$input" "$work/$name.webm" --to "$ticks")
    [ "$cores" = 1 ] && run=(taskset -c 0 "${run[@]}")
    seconds=$(best "${run[@]}")
    printf '| %s | %s s | %s | %s | %s | %s |\n' "$name" "$((ticks / 200))" "$cores" "$seconds" "$alone" \
      "$(stat -c %s "$work/$name.webm")"
  done
done
