#!/usr/bin/env bash
# Copy and tree-delete benchmark of the platform services against cp and rm -rf.
# Usage: bench/copy/run.sh BUILD_DIR [FILE_MIB] [TREE_FILES] [ROUNDS]
set -eu
build=${1:-build}
. "$(dirname "$0")/../common/run_common.sh"
bench_binary "$build" bench_copy
bench_scratch kvbench
"$binary" "$work" "${2:-1024}" "${3:-100000}" "${4:-3}"
