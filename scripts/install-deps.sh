#!/usr/bin/env bash
# Installs what building, playing and testing need on Debian 12, only what is missing.
# Usage: scripts/install-deps.sh [play|test|web|windows]   (as root, or as a user who may use sudo)
# web: what scripts/build-web.sh and the browser test need on top of play's packages.
# windows: what scripts/build-windows.sh and the Windows tests under Wine need on top of them.
set -euo pipefail
what=${1:-test}
case "$what" in
  play | test | web | windows) ;;
  *) echo "usage: $0 [play|test|web|windows]" >&2; exit 2 ;;
esac

packages=(build-essential cmake ninja-build pkg-config
          libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libopenal-dev libfontconfig-dev libx11-dev
          libvpx-dev libopus-dev fonts-wine fonts-dejavu-core)
if [ "$what" = test ]; then
  # Libraries and tools of the tests, the benchmarks and the fuzz runs; Xvfb, the X tools and a
  # window manager (fullscreen needs one) for the real-window runs, with a nested X server and
  # xrandr for screen changes, Mesa's OpenGL drivers for the GPU path and python3-xlib to watch
  # the X server; what the end-to-end, install and package checks call (python3, file, identify,
  # desktop-file-validate, groff, cpack's dpkg-shlibdeps, lintian, appstreamcli, xdg-user-dir for
  # the screenshots' folder); ffmpeg, which only reads the clips back in their test; brotli for the
  # page's precompressed copies; and a locale with a decimal comma for the number-format test;
  # ccache, so that the test builds share their objects.
  packages+=(ccache libgtest-dev libgmock-dev googletest libbenchmark-dev libpixman-1-dev
             clang libclang-rt-dev
             xvfb xauth x11-utils xdotool imagemagick openbox
             xserver-xephyr x11-xserver-utils libgl1-mesa-dri python3-xlib
             python3 file desktop-file-utils groff-base dpkg-dev locales
             lintian appstream xdg-user-dirs ffmpeg brotli)
fi
if [ "$what" = web ]; then
  # emscripten (with its clang, lld, binaryen and node); dpkg-dev unpacks the source packages of
  # the libraries built for WebAssembly; brotli for the precompressed copies; Chromium and
  # npm (for puppeteer-core and Lighthouse) for the browser test.
  packages+=(emscripten dpkg-dev python3 brotli chromium chromium-headless-shell)
  command -v npm >/dev/null || packages+=(npm)
fi
if [ "$what" = windows ]; then
  # mingw-w64's compilers with posix threads (std::thread); Wine for both architectures (wine32
  # is Debian's i386 package: the architecture is added below); NSIS for the installer; zip;
  # dpkg-dev unpacks the libraries' source packages; nasm assembles libvpx's SIMD code; the
  # Windows tests' Xvfb, xdotool and X tools, and ffmpeg, which reads the clips back.
  packages+=(mingw-w64 g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
             gcc-mingw-w64-x86-64-posix gcc-mingw-w64-i686-posix wine wine64 wine32:i386
             nsis zip unzip dpkg-dev nasm googletest python3 xvfb xauth x11-utils xdotool ffmpeg)
fi

as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null; then
    sudo "$@"
  else
    echo "install-deps: needs root or sudo to run: $*" >&2
    exit 1
  fi
}

# wine32 comes from Debian's i386 architecture, which a fresh machine does not know yet.
if [ "$what" = windows ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "adding the i386 architecture (for wine32)"
  as_root dpkg --add-architecture i386
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Debian's locales package ships the definitions but builds only those named in /etc/locale.gen.
if [ "$what" = test ] && ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  echo "generating the de_DE.UTF-8 locale"
  grep -qx 'de_DE.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null ||
    echo 'de_DE.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
  as_root locale-gen >/dev/null
fi

# Lighthouse for the page's audit (tests/web/lighthouse_test.sh), exactly as its committed lock
# says, into the browser build's cache outside the checkout (as the caller, not as root).
if [ "$what" = web ]; then
  lock=$(cd "$(dirname "$0")/../tests/web/lighthouse" && pwd)
  tools="${VOLANTIS_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/volantis-web}/lighthouse"
  if ! cmp -s "$lock/package-lock.json" "$tools/package-lock.json" ||
     [ ! -e "$tools/node_modules/lighthouse/package.json" ]; then
    echo "installing Lighthouse for the browser test into $tools"
    rm -rf "$tools"
    mkdir -p "$tools"
    cp "$lock/package.json" "$lock/package-lock.json" "$tools/"
    (cd "$tools" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  fi
fi
