#!/usr/bin/env bash
# Copy and tree-delete benchmark of the platform services against cp and rm -rf.
# Usage: bench/copy/run.sh BUILD_DIR [FILE_MIB] [TREE_FILES] [ROUNDS]
set -eu
build=${1:-build}
binary=$(find "$build" -name bench_copy -type f -perm -u+x | head -n 1)
if [ -z "$binary" ]; then
  cmake --build "$build" --target bench_copy >/dev/null
  binary=$(find "$build" -name bench_copy -type f -perm -u+x | head -n 1)
fi
work=$(mktemp -d "${BENCH_DIR:-/tmp}/kvbench-XXXXXX")
trap 'rm -rf "$work"' EXIT
"$binary" "$work" "${2:-1024}" "${3:-100000}" "${4:-3}"
