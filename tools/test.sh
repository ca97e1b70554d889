#!/usr/bin/env bash
# Sets up, builds and runs every test: once in the normal build and once under the address and
# undefined-behaviour sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
jobs="$(( $(nproc) < 8 ? $(nproc) : 8 ))"
for preset in default asan; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset tests"
  ctest --preset "$preset" -j "$jobs"
done
echo "== content check"
build/default/pelmora --check-content
tools/format_content.py --check
echo "== reliability (short runs under the sanitizers; longer runs: see the README)"
tools/monkey.sh 3 20000 build/asan/pelmora
tools/kill_test.py --kills 6 --game build/asan/pelmora
tools/fuzz.py --seconds 6 --jobs 4 --game build/asan/pelmora
