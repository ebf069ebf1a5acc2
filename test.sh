#!/usr/bin/env bash
# Installs what the tests need, builds, and runs every test through ctest: the normal build,
# the sanitizer build and, when clang is present, the fuzz targets.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh test
jobs=${JOBS:-2}

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVOLANTIS_SANITIZE=ON -DVOLANTIS_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
(cd build-asan && ctest --output-on-failure -j"$jobs")

if command -v clang++ >/dev/null && [ -x fuzz/run.sh ]; then
  fuzz/run.sh "${FUZZ_SECONDS:-30}"
fi
echo "all tests passed"
