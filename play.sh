#!/usr/bin/env bash
# Installs what is missing, builds and starts the game.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh play
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOLANTIS_TESTS=OFF -DVOLANTIS_BENCH=OFF >/dev/null
cmake --build build -j2 --target volantis
exec ./build/volantis
