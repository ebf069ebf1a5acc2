#!/usr/bin/env bash
# Installs what the tests need, builds, and runs every test; exits non-zero on any failure.
# Each build has its own directory and every one treats warnings as errors:
#   build-play-werror  play.sh's configuration (Release), started under Xvfb as a player would
#   build              the same Release flags with the tests and benchmarks: every ctest test
#   build-asan         Debug with AddressSanitizer and UndefinedBehaviorSanitizer: every ctest test
#   build-fuzz         the libFuzzer targets (clang), a short run each
#   build-wasm         the browser build (scripts/build-web.sh, into build-web/), tested in Chromium
#   build-windows-*    the Windows builds, 64-bit and 32-bit (scripts/build-windows.sh, packed into
#                      build-win64/ and build-win32/), tested under Wine against the Linux build
# A test that passed in a build tree is run again when anything it names changed
# (scripts/ctest-changed.py; VOLANTIS_RETEST=1 runs them all). At the end each stage's time is
# printed, so a slowdown shows where it starts.
set -euo pipefail
cd "$(dirname "$0")"

stages=()
stage=
stage_start=$SECONDS
begin() { # NAME: the stage that starts now
  end_stage
  stage=$1
  stage_start=$SECONDS
  echo "== $stage"
}
end_stage() {
  [ -n "$stage" ] || return 0
  local s=$((SECONDS - stage_start))
  stages+=("$(printf '%-36s %3d:%02d' "$stage" $((s / 60)) $((s % 60)))")
  stage=
}
report() {
  local code=$?
  local failed=$stage
  end_stage
  echo "== time per stage"
  printf '%s\n' "${stages[@]}"
  printf '%-36s %3d:%02d\n' "all" $((SECONDS / 60)) $((SECONDS % 60))
  if [ "$code" -ne 0 ]; then
    echo "test.sh: FAILED in stage: ${failed:-?}" >&2
  fi
}
trap report EXIT

begin "packages"
scripts/install-deps.sh test
scripts/install-deps.sh web # also for the tests of the browser build's ccache and answers
jobs=${JOBS:-2}
export JOBS=$jobs
# The builds compile much the same sources: ccache shares the objects between them and between
# runs (paths taken relative to the checkout, so clones share them too). The players' build and
# the test build use the very same flags, so each object is compiled once for both.
export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1

# What players run: build it exactly as play.sh does, then start that very binary in a window.
begin "players' build"
scripts/build-player.sh build-play-werror -DVOLANTIS_WERROR=ON
cmake --build build-play-werror -j"$jobs" # the tools, icons and manual page of a package too
begin "players' build in a window"
ALSOFT_DRIVERS=null timeout 120 tests/e2e/real_window.sh "$PWD/build-play-werror/volantis"

begin "test build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOLANTIS_WERROR=ON \
  -DVOLANTIS_TESTS=ON -DVOLANTIS_BENCH=ON -DVOLANTIS_SANITIZE=OFF -DVOLANTIS_FUZZ=OFF >/dev/null
cmake --build build -j"$jobs"
begin "tests"
scripts/ctest-changed.py build --output-on-failure --no-tests=error -j"$jobs"

# The Windows builds (their libraries built once into a cache outside the checkout), 64-bit and
# 32-bit, each tested under Wine: its unit tests, the golden flight and its sound against build/'s,
# a real window, the zip and the installer.
for arch in x86_64 i686; do
  bits=$([ $arch = x86_64 ] && echo 64 || echo 32)
  begin "windows build ($arch)"
  scripts/build-windows.sh build-win$bits --arch $arch --tests
  begin "windows test ($arch)"
  timeout 900 tests/windows/windows_test.sh $arch build-windows-$arch build-win$bits build
done

# The browser build (its libraries built once into a cache outside the checkout), played in
# headless Chromium: keys pressed in the page, and the golden flight replayed frame for frame.
begin "browser build"
scripts/build-web.sh build-web
begin "browser test"
timeout 900 tests/web/browser_test.sh build-web
# The offline copy kept whole and per deployment, and Lighthouse on a phone (one run).
timeout 300 tests/web/offline_test.sh build-web
timeout 300 tests/web/lighthouse_test.sh build-web
timeout 600 tests/web/clip_test.sh build-web

begin "sanitizer build"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVOLANTIS_WERROR=ON \
  -DVOLANTIS_TESTS=ON -DVOLANTIS_BENCH=OFF -DVOLANTIS_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$jobs"
begin "sanitizer tests"
scripts/ctest-changed.py build-asan --output-on-failure --no-tests=error -j"$jobs"

begin "fuzz"
fuzz/run.sh "${FUZZ_SECONDS:-30}"
end_stage
echo "all tests passed"
