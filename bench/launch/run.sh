#!/usr/bin/env bash
# Starting a program through the launcher against posix_spawn of the same program.
# Usage: bench/launch/run.sh BUILD_DIR [PROGRAM] [ROUNDS] [STARTS_PER_ROUND]
set -eu
build=${1:-build}
. "$(dirname "$0")/../common/run_common.sh"
bench_binary "$build" bench_launch
bench_scratch kvbench
"$binary" "$work" "${2:-/bin/true}" "${3:-7}" "${4:-50}"
