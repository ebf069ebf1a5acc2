#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz and runs each for a while.
# Usage: fuzz/run.sh [SECONDS]   (default 30 per target). Exits non-zero on a crash, leaving the
# input that caused it in build-fuzz/artifacts/, and when a target did not run at all.
set -euo pipefail
seconds="${1:-30}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"

if ! command -v clang++ >/dev/null; then
    echo "fuzz: clang++ is not installed (scripts/install-deps.sh test)" >&2
    exit 1
fi
cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DVOLANTIS_WERROR=ON >/dev/null
cmake --build "$build" -j2 >/dev/null

status=0
for target in picture wave settings player_settings flight_link; do
    corpus="$build/corpus/$target"
    mkdir -p "$corpus" "$build/artifacts"
    echo "fuzz: $target for ${seconds}s"
    # New inputs go to the build tree; the committed seeds are only read.
    if ! "$build/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=0 -artifact_prefix="$build/artifacts/${target}-" \
        "$corpus" "$root/fuzz/corpus/$target" >"$build/fuzz_$target.log" 2>&1; then
        echo "fuzz: $target FAILED, see $build/fuzz_$target.log"
        tail -n 40 "$build/fuzz_$target.log"
        status=1
        continue
    fi
    # A clean exit is only worth something if the target really ran: libFuzzer ends a full run
    # with "Done N runs"; the committed seeds alone are more than one.
    runs=$(sed -n 's/^Done \([0-9]*\) runs in .*/\1/p' "$build/fuzz_$target.log" | tail -n 1)
    if [ -z "$runs" ] || [ "$runs" -le 1 ]; then
        echo "fuzz: $target did not run (no 'Done N runs' line with N > 1), see $build/fuzz_$target.log"
        tail -n 20 "$build/fuzz_$target.log"
        status=1
    else
        echo "fuzz: $target ran $runs inputs"
    fi
done
exit $status
