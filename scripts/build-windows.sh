#!/usr/bin/env bash
# Builds Volantis for Windows with Debian's mingw-w64 and writes what a Windows player downloads:
#   scripts/build-windows.sh DIR [--arch x86_64|i686] [--tests]
#       installs what is missing, builds, writes DIR (the game's folder), DIR.zip and the
#       installer DIR-setup.exe; --tests builds the unit tests for Windows as well (tests/windows)
#   scripts/build-windows.sh --deps-only [--arch x86_64|i686]
#       only installs and builds the libraries (slow, cached)
# The libraries (SDL2, FreeType, SDL2_ttf, SDL2_image, OpenAL Soft, libvpx's VP9 encoder, libopus,
# googletest) are built from
# Debian's own source packages, at the versions the Linux build links, into a cache outside the
# checkout keyed by their versions and the compiler's, so only the first run pays for them.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-2}
usage() { echo "usage: $0 DIR | --deps-only [--arch x86_64|i686] [--tests]" >&2; exit 2; }
out='' deps_only='' arch=x86_64 tests=''
while [ $# -gt 0 ]; do
  case "$1" in
    --deps-only) deps_only=1 ;;
    --arch) [ $# -ge 2 ] || usage; arch=$2; shift ;;
    --tests) tests=1 ;;
    -*) usage ;;
    *) [ -z "$out" ] || usage; out=$1 ;;
  esac
  shift
done
case "$arch" in x86_64 | i686) ;; *) usage ;; esac
[ -n "$out" ] || [ -n "$deps_only" ] || usage

"$top/scripts/install-deps.sh" windows
triple=$arch-w64-mingw32
for tool in "$triple-g++-posix:g++-mingw-w64-${arch//_/-}-posix" makensis:nsis zip:zip \
            dpkg-source:dpkg-dev nasm:nasm; do
  command -v "${tool%%:*}" >/dev/null ||
    { echo "build-windows: ${tool%%:*} is missing: apt-get install ${tool#*:}" >&2; exit 1; }
done

cache=${VOLANTIS_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/volantis-windows}
mkdir -p "$cache"
source "$top/scripts/debian-sources.sh"

gcc_ver=$("$triple-gcc-posix" -dumpfullversion)
sdl_ver=$(source_version libsdl2-dev)
ft_ver=$(source_version libfreetype-dev)
ttf_ver=$(source_version libsdl2-ttf-dev)
img_ver=$(source_version libsdl2-image-dev)
al_ver=$(source_version libopenal-dev)
al_epoch_ver=$(dpkg-query -W -f='${Version}' libopenal-dev) # apt-get source wants the epoch
vpx_ver=$(source_version libvpx-dev)
opus_ver=$(source_version libopus-dev)
gtest_ver=$(source_version googletest)
prefix="$cache/$arch-gcc$gcc_ver-sdl$sdl_ver-ft$ft_ver-ttf$ttf_ver-img$img_ver-al$al_ver"
prefix+="-vpx$vpx_ver-opus$opus_ver"
toolchain="$top/scripts/windows/mingw-toolchain.cmake"
# Each library's own flags replace the toolchain's initial ones: the 32-bit build keeps SSE2.
arch_flags=
[ "$arch" = i686 ] && arch_flags="-msse2 -mfpmath=sse -fno-reorder-blocks-and-partition"

build_lib() { # NAME SOURCE-DIR VERSION CMAKE-OPTIONS...
  local name=$1 src=$2 ver=$3 stamp="$prefix/.$1-built"
  shift 3
  [ -e "$stamp" ] && return 0
  echo "build-windows: building $name $ver for $arch Windows (once; cached in $prefix)"
  local log="$cache/build-$arch-$name.log" build="$cache/build-$arch-$name"
  rm -rf "$build"
  if ! { env -u CMAKE_C_COMPILER_LAUNCHER -u CMAKE_CXX_COMPILER_LAUNCHER \
           cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
             -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DVOLANTIS_WINDOWS_ARCH="$arch" \
             -DVOLANTIS_WINDOWS_PREFIX="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" \
             -DCMAKE_PREFIX_PATH="$prefix" "$@" &&
         cmake --build "$build" -j"$jobs" && cmake --install "$build"; } >"$log" 2>&1; then
    tail -n 30 "$log" >&2
    echo "build-windows: building $name for $arch Windows failed; the whole log is $log" >&2
    exit 1
  fi
  rm -rf "$build"
  touch "$stamp"
}

mkdir -p "$prefix"
build_lib sdl2 "$(fetch_source libsdl2 "$sdl_ver")" "$sdl_ver" \
  -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF -DSDL_CCACHE=OFF
build_lib freetype "$(fetch_source freetype "$ft_ver")" "$ft_ver" -DBUILD_SHARED_LIBS=OFF \
  -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
  -DFT_DISABLE_BROTLI=ON
build_lib sdl2_ttf "$(fetch_source libsdl2-ttf "$ttf_ver")" "$ttf_ver" -DBUILD_SHARED_LIBS=ON \
  -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF
# PNG only (read by stb_image, written by the bundled miniz): all the game and its tools use.
build_lib sdl2_image "$(fetch_source libsdl2-image "$img_ver")" "$img_ver" -DBUILD_SHARED_LIBS=ON \
  -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JXL=OFF \
  -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF
# GCC 12 refuses 1.19's tentative definitions in several files without -fcommon.
build_lib openal "$(fetch_source openal-soft "$al_epoch_ver")" "$al_ver" \
  -DCMAKE_C_FLAGS="$arch_flags -fcommon" -DALSOFT_UTILS=OFF -DALSOFT_NO_CONFIG_UTIL=ON \
  -DALSOFT_EXAMPLES=OFF -DALSOFT_TESTS=OFF

# libvpx and libopus build with their own configure scripts (this libopus' CMake files lack one
# they include), which ask few questions: the VP9 encoder alone, for real-time encoding, as
# --clip uses it. libvpx makes no DLL for Windows itself: its objects are linked into one here.
build_own() { # NAME SOURCE-DIR VERSION COMMAND...: COMMAND configures, builds and installs in .
  local name=$1 src=$2 ver=$3 stamp="$prefix/.$1-built"
  shift 3
  [ -e "$stamp" ] && return 0
  echo "build-windows: building $name $ver for $arch Windows (once; cached in $prefix)"
  local log="$cache/build-$arch-$name.log" build="$cache/build-$arch-$name"
  rm -rf "$build" && mkdir -p "$build"
  if ! (cd "$build" && unset CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER &&
          SRC=$src && "$@") >"$log" 2>&1; then
    tail -n 30 "$log" >&2
    echo "build-windows: building $name for $arch Windows failed; the whole log is $log" >&2
    exit 1
  fi
  rm -rf "$build"
  touch "$stamp"
}
pe_link_flags=-Wl,--dynamicbase,--nxcompat # the game's own (CMakeLists.txt)
[ "$arch" = i686 ] || pe_link_flags+=,--high-entropy-va
vpx_steps() {
  CROSS=$triple- CC=$triple-gcc-posix CXX=$triple-g++-posix "$SRC/configure" \
    --target="$([ "$arch" = x86_64 ] && echo x86_64-win64-gcc || echo x86-win32-gcc)" \
    --prefix="$prefix" --as=nasm --enable-realtime-only --disable-vp8 --disable-vp9-decoder \
    --disable-examples --disable-tools --disable-docs --disable-unit-tests --disable-webm-io \
    --disable-libyuv --disable-install-bins --disable-dependency-tracking &&
    make -j"$jobs" && make install &&
    "$triple-gcc-posix" -shared -o "$prefix/bin/libvpx-7.dll" $pe_link_flags \
      -Wl,--out-implib,"$prefix/lib/libvpx.dll.a" \
      -Wl,--whole-archive "$prefix/lib/libvpx.a" -Wl,--no-whole-archive -lpthread &&
    rm "$prefix/lib/libvpx.a"
}
opus_steps() {
  # Its hardening fortifies the calls, which takes mingw's libssp at the link.
  "$SRC/configure" --host="$triple" CC="$triple-gcc-posix" CFLAGS="-O2 ${arch_flags%% -fno-*}" \
    LDFLAGS="-fstack-protector-strong $pe_link_flags" --prefix="$prefix" --disable-static \
    --enable-shared --disable-doc --disable-extra-programs &&
    make -j"$jobs" && make install
}
mkdir -p "$prefix/bin"
build_own libvpx "$(fetch_source libvpx "$vpx_ver")" "$vpx_ver" vpx_steps
build_own libopus "$(fetch_source opus "$opus_ver")" "$opus_ver" opus_steps
if [ -n "$tests" ]; then
  build_lib googletest /usr/src/googletest "$gtest_ver" -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON
fi
[ -n "$out" ] || exit 0

# The icon is drawn from the aircraft by the desktop's own asset tool, as the Linux package's
# icons are: a native build of that tool alone.
# Both architectures' builds may be running: one makes it, the other waits.
icons="$top/build-windows-icons"
mkdir -p "$icons"
(
  flock 8
  cmake -S "$top" -B "$icons" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOLANTIS_TESTS=OFF \
    -DVOLANTIS_BENCH=OFF >/dev/null
  cmake --build "$icons" -j"$jobs" --target volantis-desktop-files >/dev/null
) 8>"$icons/.lock"

# The game itself: a build directory per architecture beside the desktop ones, warnings as errors.
build="$top/build-windows-$arch"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOLANTIS_WERROR=ON \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DVOLANTIS_WINDOWS_ARCH="$arch" \
  -DVOLANTIS_WINDOWS_PREFIX="$prefix" -DVOLANTIS_WINDOWS_ICONS="$icons/packaging/icons" \
  -DVOLANTIS_TESTS="$([ -n "$tests" ] && echo ON || echo OFF)" -DVOLANTIS_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs"

# The folder, its zip and the installer.
out=${out%/}
"$top/packaging/windows/pack.sh" "$build" "$prefix" "$arch" "$out"
