#!/usr/bin/env bash
# The tree walk against cp -r and rm -rf on one scratch directory.
# Usage: bench/tree/run.sh BUILD_DIR [ROUNDS]
set -eu
build=${1:-build}
binary=$(find "$build" -name bench_treewalk -type f -perm -u+x | head -n 1)
if [ -z "$binary" ]; then
  cmake --build "$build" --target bench_treewalk >/dev/null
  binary=$(find "$build" -name bench_treewalk -type f -perm -u+x | head -n 1)
fi
work=$(mktemp -d "${BENCH_DIR:-/tmp}/kvwalk-XXXXXX")
trap 'rm -rf "$work"' EXIT
KORVANE_BACKEND=headless "$binary" "$work" "${2:-5}"
