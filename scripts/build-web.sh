#!/usr/bin/env bash
# Builds Volantis for WebAssembly and writes a folder any static web server can serve:
#   scripts/build-web.sh DIR          installs what is missing, builds, writes DIR and DIR.zip
#   scripts/build-web.sh --deps-only  only installs and builds the libraries (slow, cached)
# The libraries emscripten cannot fetch here (SDL2, FreeType, SDL2_ttf) are built from Debian's
# own source packages into a cache outside the checkout, keyed by their versions, so only the
# first run pays for them.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-2}
usage() { echo "usage: $0 DIR | --deps-only" >&2; exit 2; }
[ $# -eq 1 ] || usage
case "$1" in
  --deps-only) out= ;;
  -*) usage ;;
  *) out=$1 ;;
esac

"$top/scripts/install-deps.sh" web
for tool in emcmake:emscripten node:nodejs npm:npm apt-get:apt dpkg-source:dpkg-dev; do
  command -v "${tool%%:*}" >/dev/null ||
    { echo "build-web: ${tool%%:*} is missing: apt-get install ${tool#*:}" >&2; exit 1; }
done

cache=${VOLANTIS_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/volantis-web}
mkdir -p "$cache"

# emscripten's own cache is read-only and frozen in Debian's package: work on a private copy.
emver=$(dpkg-query -W -f='${Version}' emscripten)
export EM_CACHE="$cache/emcache-$emver"
if [ ! -e "$EM_CACHE/.copied" ]; then
  rm -rf "$EM_CACHE"
  cp -r /usr/share/emscripten/cache "$EM_CACHE"
  touch "$EM_CACHE/.copied"
fi
export EM_FROZEN_CACHE=
export NODE_PATH=/usr/share/nodejs # the optimiser's acorn

# Debian's source packages, fetched through a private source list so the machine's apt
# configuration stays as it is.
apt_dir="$cache/apt"
apt_opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/parts"
          -o "Dir::State::Lists=$apt_dir/lists" -o Dir::Cache="$apt_dir/cache")
apt_ready=
source_version() { # the version of the binary package installed natively, the one to match
  dpkg-query -W -f='${Version}' "$1" | sed 's/^[0-9]*://'
}
fetch_source() { # PACKAGE VERSION -> the unpacked folder under $cache/src
  local pkg=$1 ver=$2 dir="$cache/src/$1-$2"
  if [ ! -e "$dir/.fetched" ]; then
    if [ -z "$apt_ready" ]; then
      mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
      if [ -e /etc/apt/sources.list.d/debian.sources ]; then
        sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$apt_dir/parts/src.sources"
      else
        sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$apt_dir/parts/src.list"
      fi
      apt-get "${apt_opts[@]}" update -qq
      apt_ready=1
    fi
    rm -rf "$dir" && mkdir -p "$dir"
    (cd "$dir" && apt-get "${apt_opts[@]}" source -qq "$pkg=$ver" >/dev/null)
    touch "$dir/.fetched"
  fi
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n1
}

sdl_ver=$(source_version libsdl2-dev)
ft_ver=$(source_version libfreetype-dev)
ttf_ver=$(source_version libsdl2-ttf-dev)
prefix="$cache/wasm-em$emver-sdl$sdl_ver-ft$ft_ver-ttf$ttf_ver"

build_lib() { # NAME SOURCE-PACKAGE VERSION CMAKE-OPTIONS...
  local name=$1 pkg=$2 ver=$3 stamp="$prefix/.$1-built"
  shift 3
  [ -e "$stamp" ] && return 0
  local src
  src=$(fetch_source "$pkg" "$ver")
  echo "build-web: building $name $ver for WebAssembly (once; cached in $prefix)"
  local log="$cache/build-$name.log"
  rm -rf "$cache/build-$name"
  if ! { emcmake cmake -S "$src" -B "$cache/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
           -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
           -DCMAKE_FIND_ROOT_PATH="$prefix" "$@" &&
         cmake --build "$cache/build-$name" -j"$jobs" &&
         cmake --install "$cache/build-$name"; } >"$log" 2>&1; then
    tail -n 30 "$log" >&2
    echo "build-web: building $name for WebAssembly failed; the whole log is $log" >&2
    exit 1
  fi
  rm -rf "$cache/build-$name"
  touch "$stamp"
}

mkdir -p "$prefix"
build_lib sdl2 libsdl2 "$sdl_ver" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
build_lib freetype freetype "$ft_ver" -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=ON \
  -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
build_lib sdl2_ttf libsdl2-ttf "$ttf_ver" -DBUILD_SHARED_LIBS=OFF -DSDL2TTF_HARFBUZZ=OFF \
  -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF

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
emcmake cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOLANTIS_WERROR=ON \
  -DVOLANTIS_TESTS=OFF -DVOLANTIS_BENCH=OFF -DVOLANTIS_WEB_LIBS="$prefix" >/dev/null
cmake --build "$build" -j"$jobs"

# The web app's icons are the package's, drawn from the aircraft by the desktop's own asset
# tool: a native build of that tool alone.
icons="$top/build-wasm-icons"
cmake -S "$top" -B "$icons" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOLANTIS_TESTS=OFF \
  -DVOLANTIS_BENCH=OFF >/dev/null
cmake --build "$icons" -j"$jobs" --target volantis-desktop-files >/dev/null

# The folder (page, program, icons, manifest, service worker) and the same as a zip beside it.
out=${out%/}
mkdir -p "$out"
rm -f "$out.zip"
id=$(python3 "$top/app/web/pack_folder.py" "$build" "$icons/packaging/icons" "$out" "$out.zip")
echo "build-web: build $id is in $out (and $out.zip); serve it with" \
  "python3 -m http.server -d $out --bind 127.0.0.1"
