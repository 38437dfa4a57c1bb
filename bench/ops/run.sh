#!/usr/bin/env bash
# The program's Copy of one large file against cp, and of many small files against the same Copy
# with its progress dialog and panel updates switched off and against the bare DosCopy calls.
# Usage: bench/ops/run.sh BUILD_DIR [MIB] [FILES] [ROUNDS]
set -eu
build=${1:-build}
. "$(dirname "$0")/../common/run_common.sh"
bench_binary "$build" bench_ops
KORVANE_BACKEND=headless "$binary" "${2:-1024}" "${3:-2000}" "${4:-5}"
