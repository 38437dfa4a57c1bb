#!/usr/bin/env bash
# Panel benchmark: reading 100,000 entries into a panel against ls -l, 10,000 AddItem calls
# against two full reads, and the panel's memory.
# Usage: bench/panels/run.sh BUILD_DIR [ENTRIES] [ADDS] [ROUNDS]
set -eu
build=${1:-build}
. "$(dirname "$0")/../common/run_common.sh"
bench_binary "$build" bench_panels
bench_scratch kvpanels
# Run from inside the scratch directory, never from the source tree.
cd "$work"
"$binary" "$work" "${2:-100000}" "${3:-10000}" "${4:-3}"
