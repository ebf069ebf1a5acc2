#!/usr/bin/env bash
# Builds Volantis for WebAssembly and writes a folder any static web server can serve:
#   scripts/build-web.sh DIR          installs what is missing, builds, writes DIR and DIR.zip
#   scripts/build-web.sh --deps-only  only installs and builds the libraries (slow, cached)
#   scripts/build-web.sh --check-answers  says whether the committed configure answers hold here
# The libraries emscripten cannot fetch here (SDL2, FreeType, SDL2_ttf) are built from Debian's
# own source packages into a cache outside the checkout, keyed by their versions, so only the
# first run pays for them.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-2}
usage() { echo "usage: $0 DIR | --deps-only | --check-answers" >&2; exit 2; }
[ $# -eq 1 ] || usage
mode=build
case "$1" in
  --deps-only) out= ;;
  --check-answers) out= mode=check ;;
  -*) usage ;;
  *) out=$1 ;;
esac

[ "$mode" = check ] || "$top/scripts/install-deps.sh" web
for tool in emcmake:emscripten node:nodejs npm:npm apt-get:apt dpkg-source:dpkg-dev; do
  command -v "${tool%%:*}" >/dev/null ||
    { echo "build-web: ${tool%%:*} is missing: apt-get install ${tool#*:}" >&2; exit 1; }
done

cache=${VOLANTIS_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/volantis-web}
[ "$mode" = check ] || mkdir -p "$cache"

# emscripten's own cache is read-only and frozen in Debian's package: work on a private copy.
emver=$(dpkg-query -W -f='${Version}' emscripten)
export EM_CACHE="$cache/emcache-$emver"
if [ "$mode" = build ] && [ ! -e "$EM_CACHE/.copied" ]; then
  rm -rf "$EM_CACHE"
  cp -r /usr/share/emscripten/cache "$EM_CACHE"
  touch "$EM_CACHE/.copied"
fi
export EM_FROZEN_CACHE=
export NODE_PATH=/usr/share/nodejs # the optimiser's acorn

source "$top/scripts/debian-sources.sh"

sdl_ver=$(source_version libsdl2-dev)
ft_ver=$(source_version libfreetype-dev)
ttf_ver=$(source_version libsdl2-ttf-dev)
prefix="$cache/wasm-em$emver-sdl$sdl_ver-ft$ft_ver-ttf$ttf_ver"

# A library's configure asks the compiler a hundred questions, each a run of emcc, wasm-ld and
# node: ten minutes and more for SDL2. The answers follow from what the questions are asked with:
# the toolchain (scripts/web-toolchain.sh: emscripten, clang, wasm-ld, binaryen, node and the
# EMCC_ flags of the environment), CMake, the compiler flags of the environment and the options.
# scripts/web-answers holds one initial cache per library, version and emscripten: the answers
# of a real configure, with those inputs as "# input" lines, paths of the machine made neutral.
# Answers recorded with other inputs are not read and the configure asks for real, so the answers
# can make the build faster but never different.
answers_dir="$top/scripts/web-answers"
lib_options() { # LIBRARY-OPTIONS...: the options of a library's configure, the build dirs aside
  printf '%s\n' -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" "$@"
}
configure_inputs() { # LIBRARY-OPTIONS...: what the answers follow from, one a line
  "$top/scripts/web-toolchain.sh"
  cmake --version | head -n1
  local v
  for v in CFLAGS CXXFLAGS CPPFLAGS LDFLAGS; do
    if [ -n "${!v+set}" ]; then echo "$v=${!v}"; fi
  done
  lib_options "$@" | sed -e "s#$prefix#@PREFIX@#g" -e "s#$cache#@CACHE@#g" -e 's/^/option /'
}
record_answers() { # BUILD-DIR ANSWERS-FILE LIBRARY-OPTIONS...: the check results of a real configure
  local build=$1 file=$2
  shift 2
  { echo "# What a real configure found, read back by scripts/build-web.sh instead of asking again"
    echo "# when it would ask with the very same inputs:"
    configure_inputs "$@" | sed 's/^/# input /'
    grep -v '^//\|^#' "$build/CMakeCache.txt" | grep ':INTERNAL=' |
      grep -v '^CMAKE_\|-ADVANCED\|^FIND_PACKAGE_\|^_\|^__pkg' |
      sed -E 's/^([^:]+):INTERNAL=(.*)$/set(\1 "\2" CACHE INTERNAL "")/'
  } >"$file"
}
answers_hold() { # ANSWERS-FILE LIBRARY-OPTIONS...: whether they were recorded with these inputs
  local file=$1
  shift
  [ -e "$file" ] || { echo "build-web: no answers in $file" >&2; return 1; }
  local there here
  there=$(sed -n 's/^# input //p' "$file")
  here=$(configure_inputs "$@")
  [ "$there" != "$here" ] || return 0
  if [ -z "$there" ]; then
    echo "build-web: ${file##*/} records no inputs to check them against" >&2
    return 1
  fi
  echo "build-web: ${file##*/} was recorded with other inputs than here (< there, > here):" >&2
  diff <(echo "$there") <(echo "$here") | grep '^[<>]' | head -n 6 | sed 's/^/  /' >&2 || true
  return 1
}

# A library's configure sees none of the caller's compiler launchers (./test.sh exports ccache
# for its own builds): what it generates must not depend on who called the script.
configure_lib() {
  env -u CMAKE_C_COMPILER_LAUNCHER -u CMAKE_CXX_COMPILER_LAUNCHER emcmake cmake "$@"
}

build_lib() { # NAME SOURCE-PACKAGE VERSION LIBRARY-OPTIONS...
  local name=$1 pkg=$2 ver=$3 stamp="$prefix/.$1-built"
  shift 3
  [ -e "$stamp" ] && return 0
  local src
  src=$(fetch_source "$pkg" "$ver")
  echo "build-web: building $name $ver for WebAssembly (once; cached in $prefix)"
  local log="$cache/build-$name.log" build="$cache/build-$name"
  local answers="$answers_dir/$name-$ver-em$emver.cmake" options
  mapfile -t options < <(lib_options "$@")
  rm -rf "$build"
  : >"$log"
  local seeded=
  if [ -n "${VOLANTIS_WEB_ASK_AGAIN:-}" ]; then
    :
  elif ! answers_hold "$answers" "$@"; then
    echo "build-web: configuring $name for real (ten minutes and more for SDL2)" >&2
  elif configure_lib -C "$answers" -S "$src" -B "$build" "${options[@]}" >>"$log" 2>&1; then
    seeded=1
  else
    echo "build-web: configuring $name with $answers failed; configuring it for real" >&2
  fi
  if [ -z "$seeded" ]; then
    rm -rf "$build"
    if ! configure_lib -S "$src" -B "$build" "${options[@]}" >>"$log" 2>&1; then
      tail -n 30 "$log" >&2
      echo "build-web: configuring $name for WebAssembly failed; the whole log is $log" >&2
      exit 1
    fi
    mkdir -p "$cache/answers"
    record_answers "$build" "$cache/answers/${answers##*/}" "$@"
    echo "build-web: $name's configure answers are in $cache/answers/${answers##*/};" \
      "copy them to scripts/web-answers/ to skip its checks next time" >&2
  fi
  if ! { cmake --build "$build" -j"$jobs" && cmake --install "$build"; } >>"$log" 2>&1; then
    tail -n 30 "$log" >&2
    echo "build-web: building $name for WebAssembly failed; the whole log is $log" >&2
    exit 1
  fi
  rm -rf "$build"
  touch "$stamp"
}

libraries() { # COMMAND: runs COMMAND NAME SOURCE-PACKAGE VERSION LIBRARY-OPTIONS... for each
  "$1" sdl2 libsdl2 "$sdl_ver" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_CCACHE=OFF
  "$1" freetype freetype "$ft_ver" -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=ON \
    -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  "$1" sdl2_ttf libsdl2-ttf "$ttf_ver" -DBUILD_SHARED_LIBS=OFF -DSDL2TTF_HARFBUZZ=OFF \
    -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF
}
check_lib() { # NAME SOURCE-PACKAGE VERSION LIBRARY-OPTIONS...: --check-answers for one library
  local name=$1 ver=$3
  shift 3
  if answers_hold "$answers_dir/$name-$ver-em$emver.cmake" "$@"; then
    echo "build-web: the answers for $name $ver hold here"
  else
    unheld=1
  fi
}
if [ "$mode" = check ]; then
  unheld=
  libraries check_lib
  [ -z "$unheld" ] || exit 1
  exit 0
fi

mkdir -p "$prefix"
libraries build_lib

# puppeteer-core drives the system's Chromium in the browser test (tests/web); kept in the cache
# too, never in the checkout. This version still runs on Debian 12's node 18.
tools="$cache/node-tools"
if [ ! -e "$tools/node_modules/puppeteer-core/package.json" ]; then
  echo "build-web: installing puppeteer-core for the browser test into $tools"
  mkdir -p "$tools"
  npm install --prefix "$tools" --no-audit --no-fund --no-save --loglevel=error \
    puppeteer-core@24.9.0 >/dev/null
fi
[ -n "$out" ] || exit 0

# The game itself: its own build directory beside the desktop ones, warnings as errors.
build="$top/build-wasm"
# Through ccache if the caller compiles through it: em++ is a small wrapper script, so ccache
# checks the toolchain behind it and the flags of the environment instead (web-toolchain.sh).
launcher=
case "${CMAKE_CXX_COMPILER_LAUNCHER:-}" in
  *ccache*) launcher="env;CCACHE_COMPILERCHECK=$top/scripts/web-toolchain.sh;$CMAKE_CXX_COMPILER_LAUNCHER" ;;
esac
emcmake cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOLANTIS_WERROR=ON \
  -DVOLANTIS_TESTS=OFF -DVOLANTIS_BENCH=OFF -DVOLANTIS_WEB_LIBS="$prefix" \
  -DCMAKE_C_COMPILER_LAUNCHER="$launcher" -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" >/dev/null
cmake --build "$build" -j"$jobs"
# The MP4 muxer of the page's Clip button, from the committed lock file into a cache folder keyed
# by it; its ES module goes beside the program for pack_folder.py.
lock_id=$(cat "$top/app/web/muxers/package.json" "$top/app/web/muxers/package-lock.json" | sha256sum | cut -c1-16)
muxers="$cache/muxers-$lock_id"
if [ ! -e "$muxers/.installed" ]; then
  rm -rf "$muxers" && mkdir -p "$muxers"
  cp "$top/app/web/muxers/package.json" "$top/app/web/muxers/package-lock.json" "$muxers/"
  (cd "$muxers" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  touch "$muxers/.installed"
fi
for m in mp4-muxer; do
  cp "$muxers/node_modules/$m/build/$m.mjs" "$build/$m.js"
done

# The web app's icons are the package's, drawn from the aircraft by the desktop's own asset
# tool: a native build of that tool alone.
icons="$top/build-wasm-icons"
cmake -S "$top" -B "$icons" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOLANTIS_TESTS=OFF \
  -DVOLANTIS_BENCH=OFF >/dev/null
cmake --build "$icons" -j"$jobs" --target volantis-desktop-files >/dev/null

# The folder (page, program, icons, manifest, service worker, each but the pictures also
# precompressed beside itself) and the same as a zip beside it.
out=${out%/}
mkdir -p "$out"
rm -f "$out.zip"
id=$(python3 "$top/app/web/pack_folder.py" "$build" "$icons/packaging/icons" "$out" "$out.zip")
echo "build-web: build $id is in $out (and $out.zip); play it with scripts/serve-web.py $out"
