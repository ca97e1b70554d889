#!/bin/sh
# Runs one driver script on a fresh save folder: run_script.sh GAME CONTENT SAVE_DIR SCRIPT
set -e
rm -rf "$3"
exec "$1" --headless --content "$2" --save-dir "$3" --script "$4"
