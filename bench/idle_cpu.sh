#!/usr/bin/env bash
# The real game in a window under Xvfb for a while, no key pressed: its tick rate (from the
# --trace rows) and the CPU share of its process (user + system time from /proc/PID/stat over
# the measured stretch, in % of one core).
# Usage: bench/idle_cpu.sh BUILD/volantis [SECONDS] [extra game options...]
set -euo pipefail
game=$1 seconds=${2:-10}
shift $(($# < 2 ? $# : 2))
if [ "${IDLE_CPU_INSIDE:-}" != 1 ]; then
  IDLE_CPU_INSIDE=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$game" "$seconds" "$@"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Settings and state of their own: a fullscreen remembered from the player's last game would
# turn a window run into a fullscreen one.
export XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state"
hz=$(getconf CLK_TCK)
. "$(dirname "$0")/flushed_rows.sh"
cpu() { awk '{print $14 + $15}' "/proc/$1/stat"; }

start=$(date +%s.%N)
ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null} "$game" --trace "$work/trace.csv" "$@" & pid=$!
for _ in $(seq 500); do
  xdotool search --name '^Volantis ALPHA !!!$' >/dev/null 2>&1 && break
  sleep 0.02
done
shown=$(date +%s.%N)
sleep 1 # past start-up
read -r r0 t0 < <(flushed_rows "$work/trace.csv")
c0=$(cpu $pid)
sleep "$seconds"
read -r r1 t1 < <(flushed_rows "$work/trace.csv")
c1=$(cpu $pid)
kill -TERM $pid
wait $pid
ended=$(date +%s.%N)
ticks=$(($(wc -l <"$work/trace.csv") - 1))
awk -v c0="$c0" -v c1="$c1" -v t0="$t0" -v t1="$t1" -v hz="$hz" -v ticks="$ticks" \
    -v r0="$r0" -v r1="$r1" -v shown="$shown" -v ended="$ended" -v start="$start" \
    -v load="$(cut -d" " -f1-3 /proc/loadavg)" 'BEGIN {
  # A build that writes its trace only at the end has no rate of its own over the stretch.
  rate = r1 > r0 ? sprintf("%.1f", (r1 - r0) / (t1 - t0)) : "n/a"
  printf "cpu_percent_of_one_core=%.1f ticks=%d ticks_per_second=%s from_window=%.1f startup_s=%.2f load=%s\n",
         100 * (c1 - c0) / hz / (t1 - t0), ticks, rate, ticks / (ended - shown),
         shown - start, load
}'
