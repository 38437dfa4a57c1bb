#!/usr/bin/env bash
# DirWindow benchmark: 100,000 rows inserted, 10,000 more in the middle, a page of scrolling,
# the keyboard cursor moved one row against one line of scrolling (medians of seven rounds),
# and the resident memory of two lists of 100,000 rows.
# Usage: bench/dirwindow/run.sh BUILD_DIR [ROWS] [PAGES]
set -eu
build=${1:-build}
binary=$(find "$build" -name bench_dirwindow -type f -perm -u+x | head -n 1)
if [ -z "$binary" ]; then
  cmake --build "$build" --target bench_dirwindow >/dev/null
  binary=$(find "$build" -name bench_dirwindow -type f -perm -u+x | head -n 1)
fi
binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")
work=$(mktemp -d "${BENCH_DIR:-/tmp}/kvdirwindow-XXXXXX")
trap 'rm -rf "$work"' EXIT
# Run from a scratch directory, never from the source tree.
cd "$work"
KORVANE_BACKEND=headless "$binary" "${2:-100000}" "${3:-200}"
