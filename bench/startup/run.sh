#!/usr/bin/env bash
# Start-up benchmark: the program until idle with both panels reading 10,000 and 100,000
# entries, against ls -l of the same directory; one page of scrolling in 100,000 rows; the
# resident memory with both panels full.
# Usage: bench/startup/run.sh BUILD_DIR [ROUNDS]
set -eu
build=${1:-build}
. "$(dirname "$0")/../common/run_common.sh"
bench_binary "$build" bench_startup
bench_scratch kvstartup
# Run from inside the scratch directory, never from the source tree.
cd "$work"
"$binary" "$work" "${2:-3}"
