#!/usr/bin/env bash
# Installs what building, playing and testing need on Debian 12, only what is missing.
# Usage: scripts/install-deps.sh [play|test]
set -euo pipefail
what=${1:-test}
packages=(build-essential cmake ninja-build pkg-config
          libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libopenal-dev libfontconfig-dev
          fonts-wine fonts-dejavu-core)
if [ "$what" = test ]; then
  packages+=(libgtest-dev libgmock-dev googletest libbenchmark-dev libpixman-1-dev
             xvfb xauth x11-utils xdotool imagemagick clang libclang-rt-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
