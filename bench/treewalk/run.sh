#!/usr/bin/env bash
# The tree walk against cp -r and rm -rf on one scratch directory.
# Usage: bench/tree/run.sh BUILD_DIR [ROUNDS]
set -eu
build=${1:-build}
. "$(dirname "$0")/../common/run_common.sh"
bench_binary "$build" bench_treewalk
bench_scratch kvwalk
KORVANE_BACKEND=headless "$binary" "$work" "${2:-5}"
