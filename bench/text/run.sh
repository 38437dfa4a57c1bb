#!/usr/bin/env bash
# Text benchmark: full repaints of a 55-row list of names in many scripts against the same list
# of plain ASCII names, medians of alternating rounds.
# Usage: bench/text/run.sh BUILD_DIR [ROUNDS] [REPAINTS]
set -eu
build=${1:-build}
. "$(dirname "$0")/../common/run_common.sh"
bench_binary "$build" bench_text
bench_scratch kvtext
# Run from a scratch directory, never from the source tree.
cd "$work"
KORVANE_BACKEND=headless "$binary" "${2:-7}" "${3:-200}"
