#!/usr/bin/env bash
# Configures and builds what players run, the game alone in Release, into the given directory.
# play.sh builds it into build-play; test.sh builds the very same configuration with warnings as
# errors (-DVOLANTIS_WERROR=ON among the extra options) into a directory of its own.
# Usage: scripts/build-player.sh DIR [CMAKE_OPTION...]
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 DIR [CMAKE_OPTION...]" >&2; exit 2; }
dir=$1
shift
cd "$(dirname "$0")/.."
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOLANTIS_TESTS=OFF -DVOLANTIS_BENCH=OFF \
  -DVOLANTIS_SANITIZE=OFF -DVOLANTIS_FUZZ=OFF "$@" >/dev/null
cmake --build "$dir" -j"${JOBS:-$(nproc)}" --target volantis
