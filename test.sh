#!/usr/bin/env bash
# Installs what the tests need, builds, and runs every test; exits non-zero on any failure.
# Each build has its own directory and every one treats warnings as errors:
#   build-play-werror  play.sh's configuration (Release), started under Xvfb as a player would
#   build              RelWithDebInfo with the tests and benchmarks: every ctest test
#   build-asan         Debug with AddressSanitizer and UndefinedBehaviorSanitizer: every ctest test
#   build-fuzz         the libFuzzer targets (clang), a short run each
#   build-wasm         the browser build (scripts/build-web.sh, into build-web/), tested in Chromium
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh test
jobs=${JOBS:-2}
export JOBS=$jobs
# The four builds compile much the same sources: ccache shares the objects between them and
# between runs (paths taken relative to the checkout, so clones share them too).
export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1

# What players run: build it exactly as play.sh does, then start that very binary in a window.
scripts/build-player.sh build-play-werror -DVOLANTIS_WERROR=ON
cmake --build build-play-werror -j"$jobs" # the tools, icons and manual page of a package too
ALSOFT_DRIVERS=null timeout 120 tests/e2e/real_window.sh "$PWD/build-play-werror/volantis"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOLANTIS_WERROR=ON \
  -DVOLANTIS_TESTS=ON -DVOLANTIS_BENCH=ON -DVOLANTIS_SANITIZE=OFF >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure --no-tests=error -j"$jobs")

# The browser build (its libraries built once into a cache outside the checkout), played in
# headless Chromium: keys pressed in the page, and the golden flight replayed frame for frame.
scripts/build-web.sh build-web
timeout 900 tests/web/browser_test.sh build-web

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVOLANTIS_WERROR=ON \
  -DVOLANTIS_TESTS=ON -DVOLANTIS_BENCH=OFF -DVOLANTIS_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$jobs"
(cd build-asan && ctest --output-on-failure --no-tests=error -j"$jobs")

fuzz/run.sh "${FUZZ_SECONDS:-30}"
echo "all tests passed"
