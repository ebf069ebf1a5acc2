#!/usr/bin/env bash
# A long scripted flight through volantis-replay (flight_long.input), checked row by row
# against the flight rules: the engine rate from the previous speed, the speed keys and the
# heading's effect with the floor at 0.5 and the soft limit at 1.5, the 257-step turning cycle,
# the move along the new heading, the camera with its thresholds and the layers' offsets, the
# gun delay, and every bullet's flight and end (which the sprite count must follow).
set -euo pipefail
replay=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ticks=2500

"$replay" --ticks "$ticks" --input "$here/flight_long.input" --trace "$work/t.csv" >/dev/null

[ "$(tail -n +2 "$work/t.csv" | wc -l)" = "$ticks" ] || { echo "not $ticks rows"; exit 1; }

# A few rows spelled out: the first tick, and the first tick past X 314.
row() { awk -F, -v t="$1" 'NR > 1 && $1 == t' "$work/t.csv"; }
[ "$(row 1)" = "1,271,-200,0,1,10,0,480,0,0,5,5,10000" ] || { echo "row 1: $(row 1)"; exit 1; }
[ "$(row 44 | cut -d, -f2,7)" = "314,0" ] || { echo "row 44: $(row 44)"; exit 1; }
[ "$(row 45 | cut -d, -f1-11,13)" = "45,315,-200,0,1,10,-3,480,0,1,9,10000" ] ||
  { echo "row 45: $(row 45)"; exit 1; }
delays=$(awk -F, 'NR > 1 && $1 <= 23 { printf "%s ", $6 }' "$work/t.csv")
[ "$delays" = "10 9 8 7 6 5 4 3 2 1 0 10 9 8 7 6 5 4 3 2 1 0 10 " ] ||
  { echo "fire_delay over ticks 1-23: $delays"; exit 1; }

awk -F, '
function rhe(v,   f, d) {            # nearest integer, halves to even
  f = int(v); if (f > v) f--
  d = v - f
  if (d > 0.5) return f + 1
  if (d < 0.5) return f
  return (f % 2 == 0) ? f : f + 1
}
function acos_(a) { return C[a % 256] }
function asin_(a) { return C[(a + 192) % 256] }
function near(a, b, tol) { return (a - b <= tol && b - a <= tol) }
function fail(what) {
  printf "tick %d: %s\n  row: %s\n", $1, what, $0
  if (++errors >= 10) exit 1
}
function held(t, code,   i) {
  for (i = 1; i <= nspans; i++)
    if (t >= first[i] && t <= last[i] && kind[i] == "keys" && index("," vals[i] ",", "," code ","))
      return 1
  return 0
}
function stickx(t,   i, x) {
  x = 0
  for (i = 1; i <= nspans; i++)
    if (t >= first[i] && t <= last[i] && kind[i] == "stick") x = vals[i] + 0
  return x
}
function button1(t,   i) {
  for (i = 1; i <= nspans; i++)
    if (t >= first[i] && t <= last[i] && kind[i] == "button" && index("," vals[i] ",", ",1,"))
      return 1
  return 0
}
BEGIN { pi = atan2(0, -1); for (i = 0; i < 256; i++) C[i] = cos(2 * pi * i / 256) }
# The input script: "A-B CODES", "A-B stick X Y", "A-B button N".
FNR == NR {
  sub(/#.*/, "")
  n = split($0, w, /[ \t]+/)
  if (w[1] == "") { for (i = 1; i < n; i++) w[i] = w[i + 1]; n-- }
  if (n < 2) next
  split(w[1], ab, "-")
  nspans++; first[nspans] = ab[1] + 0; last[nspans] = ab[2] + 0
  if (w[2] == "stick") { kind[nspans] = "stick"; vals[nspans] = w[3] }
  else if (w[2] == "button") { kind[nspans] = "button"; vals[nspans] = w[3] }
  else { kind[nspans] = "keys"; vals[nspans] = w[2] }
  next
}
FNR == 1 { x = 270; y = -200; a = 0; s = 1; fd = 0; ex = 0; ey = 480; b2 = 0; b3 = 0; next }
{
  t = $1 + 0
  if (t != ++rows) fail("tick out of order")
  sx = stickx(t)
  left = held(t, 37) || held(t, 72) || held(t, 100) || sx < -16384
  right = held(t, 39) || held(t, 76) || held(t, 102) || sx > 16384
  fire = held(t, 32) || held(t, 90) || button1(t)

  # Engine rate from the speed the previous tick left.
  if ($13 + 0 != rhe(s * 5000 + 5000)) fail("motor_frequency is not Round(" s " * 5000 + 5000)")

  # Speed: keys, heading before the turn of this tick, floor, soft limit.
  ns = s
  if (held(t, 109)) ns -= 0.005
  if (held(t, 107)) ns += 0.005
  if (a < 128) ns += asin_(a) * 0.01; else ns += asin_(a) * 0.002
  if (!(ns >= 0.5)) ns = 0.5
  if (ns > 1.5) ns -= 0.003
  if (!near($5 + 0, ns, 1e-12)) fail("speed " $5 " but the rules give " ns)
  if ($5 + 0 < 0.5) fail("speed below 0.5")
  s = $5 + 0

  # Turning through 0 .. 256.
  na = a
  if (left) { na--; if (na == -1) na = 256 }
  if (right) { na++; if (na == 257) na = 0 }
  if ($4 + 0 != na) fail("angle " $4 " but the rules give " na)
  if (left && right) both++
  if (na == 256) wraps++
  a = $4 + 0

  # The move along the new heading.
  if (!near($2 + 0, x + acos_(a) * s, 1e-9)) fail("x does not follow the heading")
  if (!near($3 + 0, y + asin_(a) * s, 1e-9)) fail("y does not follow the heading")
  x = $2 + 0; y = $3 + 0
  if (y > 0) underground++

  # Camera: follows right of X 314 and above Y -248, otherwise holds.
  if (x > 314) {
    ex = 320 - x - 8; d = -rhe(ex); b2 = int(d / 4); b3 = int(d / 2); followedx = 1
  } else if (followedx) heldx++
  if ($7 + 0 != ex) fail("engine_x " $7 " but the rules give " ex)
  if ($9 + 0 != b2 || $10 + 0 != b3) fail("back2_x/back3_x " $9 "/" $10 " but the rules give " b2 "/" b3)
  if (y < -248) { ey = 240 - y - 8; followedy = 1 } else if (followedy) heldy++
  if ($8 + 0 != ey) fail("engine_y " $8 " but the rules give " ey)

  # Bullets fired earlier move first; those out of bounds are freed in the same tick.
  for (i = 1; i <= nb; i++) {
    if (!alive[i]) continue
    bx[i] += acos_(ba[i]) * bs[i]; by[i] += asin_(ba[i]) * bs[i]
    if (!(bx[i] >= 0) || bx[i] > 5000 || by[i] > 0 || !(by[i] >= -3000)) { alive[i] = 0; live--; deaths++ }
  }
  # The gun: fires when ready, then the tick counts the delay down.
  if (fire && fd == 0) {
    nb++; alive[nb] = 1; live++; shots++; ba[nb] = a; bs[nb] = s + 5
    bx[nb] = acos_(a) * 7 + asin_(a) * 2 + 7 + x
    by[nb] = asin_(a) * 7 - acos_(a) * 2 + 7 + y
    fd = 11
  }
  if (fd > 0) fd--
  if ($6 + 0 != fd) fail("fire_delay " $6 " but the rules give " fd)
  if ($11 + 0 != 4 + live) fail("sprite_count " $11 " but 4 + " live " live bullets")
  if ($12 + 0 > $11 + 0) fail("paint_count above sprite_count")
}
END {
  if (errors) exit 1
  printf "rows=%d shots=%d bullets_ended=%d wraps_at_256=%d both_turn_inputs=%d camera_held_x=%d camera_held_y=%d below_ground=%d\n", rows, shots, deaths, wraps, both, heldx, heldy, underground
  # The flight must have gone through every situation it is meant to check.
  if (shots < 100 || deaths < 50 || wraps < 2 || both < 50 || heldx < 100 || heldy < 100 || underground < 100) {
    print "the flight missed a situation it should cover"; exit 1
  }
}' "$here/flight_long.input" "$work/t.csv"
echo ok
