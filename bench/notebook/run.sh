#!/usr/bin/env bash
# Notebook benchmark: opening the settings notebook from the menu and turning each of its pages,
# against opening the About box from the menu, alternating, in the same run.
# Usage: bench/notebook/run.sh BUILD_DIR [ROUNDS]
set -eu
build=${1:-build}
. "$(dirname "$0")/../common/run_common.sh"
bench_binary "$build" bench_notebook
bench_scratch kvnotebook
# Run from inside the scratch directory, never from the source tree.
cd "$work"
"$binary" "${2:-15}"
