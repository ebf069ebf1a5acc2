#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz and runs each for a while.
# Usage: fuzz/run.sh [SECONDS]   (default 30 per target). Exits non-zero on a crash,
# leaving the input that caused it in build-fuzz/artifacts/.
set -euo pipefail
seconds="${1:-30}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"

if ! command -v clang++ >/dev/null; then
    echo "fuzz: clang++ not found, skipped"
    exit 0
fi
cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j2 >/dev/null

status=0
for target in picture wave settings; do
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
    else
        grep -E "^#[0-9]+.*DONE" "$build/fuzz_$target.log" | tail -n 1 || true
    fi
done
exit $status
