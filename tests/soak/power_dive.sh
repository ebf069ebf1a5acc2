#!/usr/bin/env bash
# The 700,000-tick power dive through a volantis-replay built with the undefined-behaviour
# sanitizer: the aircraft's position saturates at the 32-bit limit and every box, bound and
# drawing call made from it must stay defined. Fails on any sanitizer report, on a run that
# ends early, and on a dive that never reached the limit.
#   tests/soak/power_dive.sh build-asan/volantis-replay
set -uo pipefail
replay=$1
ticks=700000
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A replay without the sanitizer would pass without checking anything.
if ! grep -qa '__ubsan_handle' "$replay"; then
    echo "$replay is not built with the undefined-behaviour sanitizer (-DVOLANTIS_SANITIZE=ON)"
    exit 1
fi

export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/../lsan.supp:print_suppressions=0}
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
start=$(date +%s)
"$replay" --ticks "$ticks" --input "$here/power_dive.input" --trace "$work/trace.csv" \
    >"$work/out" 2>"$work/err"
rc=$?
seconds=$(($(date +%s) - start))
cat "$work/out"
if [ "$rc" != 0 ] || grep -qE 'runtime error|Sanitizer' "$work/err"; then
    echo "power dive: exit code $rc after $seconds s"
    head -n 40 "$work/err"
    exit 1
fi
last=$(tail -n 1 "$work/trace.csv")
echo "power dive: $ticks ticks in $seconds s, last row: $last"
[ "${last%%,*}" = "$ticks" ] || { echo "the trace ends before tick $ticks"; exit 1; }
# The aircraft's Y (third column) must be past the 32-bit limit for the dive to prove anything.
awk -F, '{ exit !($3 > 2147483647) }' <<<"$last" || { echo "the dive never passed Y 2^31"; exit 1; }
