#!/usr/bin/env bash
# DirWindow benchmark: 100,000 rows inserted, 10,000 more in the middle, a page of scrolling,
# the keyboard cursor moved one row against one line of scrolling (medians of seven rounds),
# and the resident memory of two lists of 100,000 rows.
# Usage: bench/dirwindow/run.sh BUILD_DIR [ROWS] [PAGES]
set -eu
build=${1:-build}
. "$(dirname "$0")/../common/run_common.sh"
bench_binary "$build" bench_dirwindow
bench_scratch kvdirwindow
# Run from a scratch directory, never from the source tree.
cd "$work"
KORVANE_BACKEND=headless "$binary" "${2:-100000}" "${3:-200}"
