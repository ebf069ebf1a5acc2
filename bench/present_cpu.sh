#!/usr/bin/env bash
# The real game on a virtual screen of the given size (Xvfb with openbox, as a desktop has a
# window manager), no key pressed: its tick rate (from the --trace rows, over the time from the
# window's appearance to the end) and the CPU share of the game's process and of the X server's
# over the measured stretch (user + system from /proc/PID/stat, in % of one core), with the load
# average beside it.
# Usage: bench/present_cpu.sh BUILD/volantis SECONDS WIDTHxHEIGHT [game options...]
#   e.g. bench/present_cpu.sh build-play/volantis 10 3840x2160 --fullscreen --fit aspect
set -euo pipefail
[ $# -ge 3 ] || { echo "usage: $0 GAME SECONDS WIDTHxHEIGHT [game options...]" >&2; exit 2; }
game=$1 seconds=$2 screen=$3
shift 3
for tool in Xvfb openbox xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/install-deps.sh test)"; exit 1; }
done
work=$(mktemp -d)
# Settings and state of their own: a fullscreen remembered from the player's last game would
# turn a window run into a fullscreen one.
export XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
# An X server of our own on a free display number, so that its CPU time can be read.
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$work/display" 2>/dev/null & xserver=$!
pids+=($xserver)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$work/display")"
openbox >/dev/null 2>&1 & wm=$!
pids+=($wm)
sleep 1
hz=$(getconf CLK_TCK)
. "$(dirname "$0")/flushed_rows.sh"
cpu() { awk '{print $14 + $15}' "/proc/$1/stat"; }

start=$(date +%s.%N)
ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null} "$game" --trace "$work/trace.csv" "$@" & pid=$!
pids+=($pid)
for _ in $(seq 100); do
  xdotool search --name '^Volantis ALPHA !!!$' >/dev/null 2>&1 && break
  sleep 0.1
done
shown=$(date +%s.%N)
sleep 2 # past start-up and the switch to fullscreen
read -r r0 t0 < <(flushed_rows "$work/trace.csv")
g0=$(cpu $pid) x0=$(cpu $xserver)
sleep "$seconds"
read -r r1 t1 < <(flushed_rows "$work/trace.csv")
g1=$(cpu $pid) x1=$(cpu $xserver)
kill -TERM $pid
wait $pid
ended=$(date +%s.%N)
ticks=$(($(wc -l <"$work/trace.csv") - 1))
awk -v g0="$g0" -v g1="$g1" -v x0="$x0" -v x1="$x1" -v t0="$t0" -v t1="$t1" -v hz="$hz" \
    -v ticks="$ticks" -v r0="$r0" -v r1="$r1" -v shown="$shown" -v ended="$ended" -v start="$start" \
    -v load="$(cut -d" " -f1-3 /proc/loadavg)" 'BEGIN {
  # A build that writes its trace only at the end has no rate of its own over the stretch.
  rate = r1 > r0 ? sprintf("%.1f", (r1 - r0) / (t1 - t0)) : "n/a"
  game = 100 * (g1 - g0) / hz / (t1 - t0); server = 100 * (x1 - x0) / hz / (t1 - t0)
  printf "game_cpu=%.1f xserver_cpu=%.1f together=%.1f ticks_per_second=%s from_window=%.1f startup_s=%.2f load=%s\n",
         game, server, game + server, rate, ticks / (ended - shown), shown - start, load
}'
