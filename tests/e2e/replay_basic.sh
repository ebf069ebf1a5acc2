#!/usr/bin/env bash
# The headless run's interface: trace rows, a 640 x 480 PNG of the sky, the summary line, and
# usage errors with exit code 2.
set -euo pipefail
replay=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

out=$("$replay" --ticks 1000 --trace t.csv --frame 1000=f.png)
echo "$out"
[[ "$out" =~ ^ticks=1000\ seconds=[0-9.]+\ ticks_per_second=[0-9]+$ ]] || { echo "bad summary"; exit 1; }
[ "$(head -1 t.csv)" = "tick,x,y,angle,speed,fire_delay,engine_x,engine_y,back2_x,back3_x,sprite_count,paint_count,motor_frequency" ] || { echo "bad header"; exit 1; }
[ "$(tail -n +2 t.csv | wc -l)" = 1000 ] || { echo "not 1000 rows"; exit 1; }
[ "$(tail -1 t.csv | cut -d, -f1)" = 1000 ] || { echo "last row is not tick 1000"; exit 1; }
file f.png | grep -q 'PNG image data, 640 x 480, 8-bit/color RGB' || { echo "bad png"; exit 1; }

for args in "" "--ticks" "--ticks x" "--ticks 5 --depth 8" "--ticks 5 --bogus" "--ticks 5 --frame 3"; do
  set +e
  # shellcheck disable=SC2086
  "$replay" $args >/dev/null 2>&1
  rc=$?
  set -e
  [ $rc = 2 ] || { echo "'$args' gave exit code $rc, not 2"; exit 1; }
done
echo ok
