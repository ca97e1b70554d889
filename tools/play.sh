#!/usr/bin/env bash
# Sets up, builds and starts the game in a desktop window. Extra arguments go to the game.
# The game alone is built, in its own folder (build/play), so that it never waits for the tests
# and a test run (tools/test.sh, build/default and build/asan) can go on beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
cmake --preset play >/dev/null
cmake --build --preset play -j "$(nproc)"
exec build/play/pelmora "$@"
