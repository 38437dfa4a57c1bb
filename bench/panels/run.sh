#!/usr/bin/env bash
# Panel benchmark: reading 100,000 entries into a panel against ls -l, 10,000 AddItem calls
# against two full reads, and the panel's memory.
# Usage: bench/panels/run.sh BUILD_DIR [ENTRIES] [ADDS] [ROUNDS]
set -eu
build=${1:-build}
binary=$(find "$build" -name bench_panels -type f -perm -u+x | head -n 1)
if [ -z "$binary" ]; then
  cmake --build "$build" --target bench_panels >/dev/null
  binary=$(find "$build" -name bench_panels -type f -perm -u+x | head -n 1)
fi
binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")
work=$(mktemp -d "${BENCH_DIR:-/tmp}/kvpanels-XXXXXX")
trap 'rm -rf "$work"' EXIT
# Run from inside the scratch directory, never from the source tree.
cd "$work"
"$binary" "$work" "${2:-100000}" "${3:-10000}" "${4:-3}"
