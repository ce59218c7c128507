#!/usr/bin/env bash
# Builds the optimised configuration and runs the game; arguments go to `race`.
# With a display it opens a window; without one it plays headless autopilot races.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target race
exec ./build/release/race "$@"
