#!/usr/bin/env bash
# The tick rate of two builds of the game side by side, alone and with one busy process (a shell
# loop at normal priority) beside it: rounds alternate the builds so that both see the same
# machine. Each line is bench/idle_cpu.sh's (CPU share, ticks per second, the load average).
# Usage: bench/tick_rate_under_load.sh BEFORE/volantis AFTER/volantis [SECONDS] [ROUNDS]
set -euo pipefail
before=$1 after=$2 seconds=${3:-20} rounds=${4:-3}
here=$(dirname "$0")
busy=
trap '[ -z "$busy" ] || kill "$busy" 2>/dev/null || true' EXIT
for round in $(seq "$rounds"); do
  for beside in alone busy; do
    if [ "$beside" = busy ]; then
      (while :; do :; done) & busy=$!
    fi
    for build in before after; do
      game=$before
      [ "$build" = before ] || game=$after
      echo "round=$round build=$build beside=$beside $("$here/idle_cpu.sh" "$game" "$seconds")"
    done
    if [ -n "$busy" ]; then
      kill "$busy"
      wait "$busy" 2>/dev/null || true
      busy=
    fi
  done
done
