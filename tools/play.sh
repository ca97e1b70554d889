#!/usr/bin/env bash
# Sets up, builds and starts the game in a desktop window. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
exec build/default/pelmora "$@"
