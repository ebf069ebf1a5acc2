#!/usr/bin/env bash
# Regenerates the golden trace and frame hashes of the scripted flight. Use it only when a change
# of behaviour is intended, and say so in the commit.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
LC_ALL=C "$build/volantis-replay" --ticks 3000 --input tests/golden/flight.input \
  --trace tests/golden/flight.csv --hashes tests/golden/flight.hashes
