#!/usr/bin/env bash
# volantis-replay --from N: the run starts at that moment as if played from tick 1, so its rows
# and frame hashes are the straight run's from N + 1 on, at every moment that matters (the first
# ticks, each side of a key frame's boundary, the middle, the last ones), for the golden flight
# and a long one; and a moment past the flight's end is a usage error.
set -euo pipefail
replay=$1
golden=$2
long=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

check() { # flight ticks moments...
  local flight=$1 ticks=$2
  shift 2
  "$replay" --ticks "$ticks" --input "$flight" --trace straight.csv --hashes straight.hashes >/dev/null
  [ "$(tail -n +2 straight.csv | wc -l)" = "$ticks" ] || { echo "$flight: the straight run is short"; exit 1; }
  for from in "$@"; do
    "$replay" --ticks "$ticks" --input "$flight" --from "$from" --trace from.csv --hashes from.hashes >/dev/null
    for table in csv hashes; do
      if ! cmp -s <(head -1 straight.$table; tail -n +$((from + 2)) straight.$table) from.$table; then
        echo "$flight --from $from: the $table differ from the straight run's"
        diff <(head -1 straight.$table; tail -n +$((from + 2)) straight.$table) from.$table | head -5
        exit 1
      fi
    done
    [ "$(tail -n +2 from.csv | wc -l)" = $((ticks - from)) ] || { echo "--from $from: not $((ticks - from)) rows"; exit 1; }
  done
}

check "$golden/flight.input" 3000 1 2 199 200 201 1500 2998 2999 3000
last=$(grep -o '^[0-9]*-[0-9]*' "$long" | cut -d- -f2 | sort -n | tail -1)
check "$long" "$last" 1 2 199 200 201 $((last / 2)) $((last - 2)) $((last - 1))

set +e
"$replay" --ticks 10 --input "$golden/flight.input" --from 3001 >/dev/null 2>err.txt
rc=$?
set -e
[ $rc = 2 ] || { echo "--from past the end gave exit code $rc, not 2"; exit 1; }
grep -q "past the flight's last tick, 3000" err.txt || { cat err.txt; exit 1; }
echo ok
