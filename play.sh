#!/usr/bin/env bash
# Installs what is missing, builds the game (Release, in build-play) and starts it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh play
scripts/build-player.sh build-play
exec ./build-play/volantis
