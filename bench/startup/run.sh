#!/usr/bin/env bash
# Start-up benchmark: the program until idle with both panels reading 10,000 and 100,000
# entries, against ls -l of the same directory; one page of scrolling in 100,000 rows; the
# resident memory with both panels full.
# Usage: bench/startup/run.sh BUILD_DIR [ROUNDS]
set -eu
build=${1:-build}
binary=$(find "$build" -name bench_startup -type f -perm -u+x | head -n 1)
if [ -z "$binary" ]; then
  cmake --build "$build" --target bench_startup >/dev/null
  binary=$(find "$build" -name bench_startup -type f -perm -u+x | head -n 1)
fi
binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")
work=$(mktemp -d "${BENCH_DIR:-/tmp}/kvstartup-XXXXXX")
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
# Run from inside the scratch directory, never from the source tree.
cd "$work"
"$binary" "$work" "${2:-3}"
