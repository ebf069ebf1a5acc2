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

# One target on each core at a time: each still gets its whole time to itself.
lanes=${FUZZ_LANES:-${JOBS:-2}}
fuzz_one() { # TARGET: runs it and tells how it went; the exit code is its verdict
    local target=$1 corpus="$build/corpus/$1"
    mkdir -p "$corpus" "$build/artifacts"
    # New inputs go to the build tree; the committed seeds are only read.
    if ! "$build/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=0 -artifact_prefix="$build/artifacts/${target}-" \
        "$corpus" "$root/fuzz/corpus/$target" >"$build/fuzz_$target.log" 2>&1; then
        echo "fuzz: $target FAILED, see $build/fuzz_$target.log"
        tail -n 40 "$build/fuzz_$target.log"
        return 1
    fi
    # A clean exit is only worth something if the target really ran: libFuzzer ends a full run
    # with "Done N runs"; the committed seeds alone are more than one.
    local runs
    runs=$(sed -n 's/^Done \([0-9]*\) runs in .*/\1/p' "$build/fuzz_$target.log" | tail -n 1)
    if [ -z "$runs" ] || [ "$runs" -le 1 ]; then
        echo "fuzz: $target did not run (no 'Done N runs' line with N > 1), see $build/fuzz_$target.log"
        tail -n 20 "$build/fuzz_$target.log"
        return 1
    fi
    echo "fuzz: $target ran $runs inputs in ${seconds}s"
}

status=0
pids=()
for target in picture wave settings player_settings flight_link; do
    if [ ${#pids[@]} -ge "$lanes" ]; then
        wait "${pids[0]}" || status=1
        pids=("${pids[@]:1}")
    fi
    fuzz_one "$target" &
    pids+=($!)
done
for pid in "${pids[@]}"; do
    wait "$pid" || status=1
done
exit $status
