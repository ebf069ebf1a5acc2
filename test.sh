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

# Stages that mostly wait (the real-window tests, which run one at a time; the tests under Wine)
# run beside stages that compute, which take a lower priority and so only the idle cores. Each
# job's output goes to build-logs/NAME.log and is printed when it is gathered, with its time.
logs=build-logs
rm -rf "$logs" && mkdir -p "$logs"
side_pids=() side_names=()
beside() { # NAME NICENESS COMMAND...: COMMAND in the background at that niceness
  local name=$1 niceness=$2
  shift 2
  (
    renice -n "$niceness" $BASHPID >/dev/null
    start=$SECONDS code=0
    "$@" || code=$?
    echo $((SECONDS - start)) >"$logs/$name.time"
    exit $code
  ) >"$logs/$name.log" 2>&1 &
  side_pids+=($!)
  side_names+=("$name")
}
gather() { # waits for the jobs started beside, prints their output and times; fails if one did
  local i failed=''
  for i in "${!side_pids[@]}"; do
    wait "${side_pids[$i]}" || failed+=" ${side_names[$i]}"
  done
  for i in "${!side_pids[@]}"; do
    local name=${side_names[$i]} s
    echo "-- $name ($logs/$name.log)"
    cat "$logs/$name.log"
    s=$(cat "$logs/$name.time" 2>/dev/null || echo 0)
    stages+=("$(printf '  %-34s %3d:%02d' "$name" $((s / 60)) $((s % 60)))")
  done
  side_pids=() side_names=()
  [ -z "$failed" ] || { echo "test.sh: failed:$failed (their logs are in $logs/)" >&2; exit 1; }
}

begin "packages"
scripts/install-deps.sh test
scripts/install-deps.sh web # also for the tests of the browser build's ccache and answers
scripts/install-deps.sh windows # here, not by the two Windows builds at once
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

# The tests of build/ beside the Windows builds (their libraries built once into a cache outside
# the checkout), 64-bit and 32-bit, each tested under Wine: its unit tests, the golden flight, its
# sound and its clip against build/'s, a real window, the zip and the installer. The two
# architectures run side by side too: a library's configure asks its questions one at a time and
# the tests under Wine wait for prefixes, windows and a flight in real time, so each fills the
# other's idle core; the 32-bit one has the lowest priority.
begin "tests, beside the windows builds and tests"
windows_arch() { # ARCH BITS: build and test one architecture, each part's time in $logs/ARCH.times
  local arch=$1 bits=$2 start=$SECONDS
  # A new Wine prefix takes some 12 s of its own: made meanwhile, the tests find it ready.
  tests/windows/wine.sh $arch cmd /c exit >/dev/null 2>&1 &
  scripts/build-windows.sh build-win$bits --arch $arch --tests || return 1
  echo "windows build ($arch) $((SECONDS - start))" >"$logs/$arch.times"
  start=$SECONDS
  timeout 900 tests/windows/windows_test.sh $arch build-windows-$arch build-win$bits build || return 1
  echo "windows test ($arch) $((SECONDS - start))" >>"$logs/$arch.times"
}
beside tests 0 scripts/ctest-changed.py build --output-on-failure --no-tests=error -j"$jobs"
beside windows-x86_64 10 windows_arch x86_64 64
beside windows-i686 15 windows_arch i686 32
gather
for arch in x86_64 i686; do
  while read -r w what a s; do
    stages+=("$(printf '    %-32s %3d:%02d' "$w $what $a" $((s / 60)) $((s % 60)))")
  done < <(cat "$logs/$arch.times" 2>/dev/null)
done

begin "sanitizer build"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVOLANTIS_WERROR=ON \
  -DVOLANTIS_TESTS=ON -DVOLANTIS_BENCH=OFF -DVOLANTIS_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$jobs"

# The sanitizer tests beside the browser build (its libraries built once into a cache outside
# the checkout); then the page played in headless Chromium, alone, as Lighthouse's timings want:
# keys pressed in the page, and the golden flight replayed frame for frame.
begin "sanitizer tests, beside the browser build"
beside sanitizer-tests 0 scripts/ctest-changed.py build-asan --output-on-failure --no-tests=error -j"$jobs"
beside browser-build 10 scripts/build-web.sh build-web
gather
begin "browser test"
# Each check runs again only when what it reads changed since it passed: the page, the tests and
# their harness, the goldens, the desktop programs they hold it against, the browser and tools.
web_cache=${VOLANTIS_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/volantis-web}
web_inputs=(build-web tests/web tests/golden tests/e2e/check_picture.py build/volantis
  build/volantis-replay scripts/serve-web.py app/web/pack_folder.py scripts/unless-passed.sh
  "$web_cache/node-tools/node_modules")
export UNLESS_PASSED_PACKAGES="chromium chromium-common nodejs ffmpeg brotli python3"
web_check() { # NAME SECONDS SCRIPT [INPUT...]: one of the page's checks
  local name=$1 seconds=$2 script=$3
  shift 3
  scripts/unless-passed.sh "build-web-passed/$name" "${web_inputs[@]}" "$@" -- \
    timeout "$seconds" "$script" build-web
}
web_check browser 900 tests/web/browser_test.sh
# The offline copy kept whole and per deployment, and Lighthouse on a phone (one run).
web_check offline 300 tests/web/offline_test.sh
web_check lighthouse 300 tests/web/lighthouse_test.sh "$web_cache/lighthouse/node_modules"
web_check clip 600 tests/web/clip_test.sh
unset UNLESS_PASSED_PACKAGES

begin "fuzz"
fuzz/run.sh "${FUZZ_SECONDS:-30}"
end_stage
echo "all tests passed"
