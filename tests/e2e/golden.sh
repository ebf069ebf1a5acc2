#!/usr/bin/env bash
# Replays the scripted flight and compares its trace and frame hashes with the committed goldens,
# naming the first tick and column that differ.
set -euo pipefail
replay=$1
golden=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
LC_ALL=C "$replay" --ticks 3000 --input "$golden/flight.input" \
  --trace "$work/flight.csv" --hashes "$work/flight.hashes" >/dev/null
status=0
for kind in csv hashes; do
  python3 - "$golden/flight.$kind" "$work/flight.$kind" <<'PY' || status=1
import sys
want, got = (open(p).read().splitlines() for p in sys.argv[1:3])
header = want[0].split(",")
for n, (w, g) in enumerate(zip(want, got)):
    if w != g:
        wf, gf = w.split(","), g.split(",")
        for col, (a, b) in enumerate(zip(wf, gf)):
            if a != b:
                print(f"{sys.argv[1]}: first difference at tick {wf[0]}, column {header[col]}: "
                      f"expected {a!r}, got {b!r}")
                sys.exit(1)
        print(f"{sys.argv[1]}: line {n + 1} differs: expected {w!r}, got {g!r}")
        sys.exit(1)
if len(want) != len(got):
    print(f"{sys.argv[1]}: {len(want)} lines expected, {len(got)} got")
    sys.exit(1)
PY
done
[ $status = 0 ] && echo "trace and frame hashes match the goldens"
exit $status
