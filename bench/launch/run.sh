#!/usr/bin/env bash
# Starting a program through the launcher against posix_spawn of the same program.
# Usage: bench/launch/run.sh BUILD_DIR [PROGRAM] [ROUNDS] [STARTS_PER_ROUND]
set -eu
build=${1:-build}
binary=$(find "$build" -name bench_launch -type f -perm -u+x | head -n 1)
if [ -z "$binary" ]; then
  cmake --build "$build" --target bench_launch >/dev/null
  binary=$(find "$build" -name bench_launch -type f -perm -u+x | head -n 1)
fi
work=$(mktemp -d "${BENCH_DIR:-/tmp}/kvbench-XXXXXX")
trap 'rm -rf "$work"' EXIT
"$binary" "$work" "${2:-/bin/true}" "${3:-7}" "${4:-50}"
