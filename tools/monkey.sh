#!/usr/bin/env bash
# The monkey player over several seeds: tools/monkey.sh [SEEDS [FRAMES [GAME [FIRST_SEED]]]]
# Each seed is one headless run of `GAME --headless --monkey SEED --frames FRAMES` on a fresh
# save folder. A run fails on a fault the monkey sees, a crash, a sanitizer report, an uncaught
# exception, or a hang (no end within a time limit). The seed of a failing run is printed with
# the command that replays it.
set -uo pipefail
cd "$(dirname "$0")/.."
seeds="${1:-20}"
frames="${2:-50000}"
game="${3:-build/asan/pelmora}"
first="${4:-$(( $(date +%s) % 100000 ))}"
limit="${MONKEY_TIME_LIMIT:-300}"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0
start=$(date +%s)
for ((s = first; s < first + seeds; s++)); do
  rm -rf "$work/save"
  timeout -k 5 "$limit" "$game" --headless --monkey "$s" --frames "$frames" \
    --save-dir "$work/save" >"$work/out" 2>"$work/err"
  rc=$?
  why=""
  if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
    why="no end within $limit s (a hang)"
  elif grep -qE "AddressSanitizer|LeakSanitizer|runtime error:|terminate called|unexpected error" "$work/err"; then
    why="a sanitizer report or an uncaught exception"
  elif [ "$rc" -ne 0 ]; then
    why="exit status $rc"
  fi
  if [ -n "$why" ]; then
    failed=$((failed + 1))
    echo "monkey: seed $s FAILED: $why"
    grep -v "^pelmora: \(ads\|browser\|web view\):" "$work/err" | head -40
    echo "  replay: $game --headless --monkey $s --frames $frames --save-dir /tmp/monkey-save"
  else
    tail -1 "$work/err"
  fi
done
echo "monkey: $seeds seeds of $frames frames from seed $first in $(( $(date +%s) - start )) s, $failed failed"
[ "$failed" -eq 0 ]
