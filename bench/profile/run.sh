#!/usr/bin/env bash
# Profile benchmark: loading files of many keys against awk building the same table.
# Usage: bench/profile/run.sh BUILD_DIR [ROUNDS]
set -eu
build=${1:-build}
. "$(dirname "$0")/../common/run_common.sh"
bench_binary "$build" bench_profile
bench_scratch kvprofile
cd "$work"
"$binary" "$work" "${2:-7}"
