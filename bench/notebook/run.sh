#!/usr/bin/env bash
# Notebook benchmark: opening the settings notebook from the menu and turning each of its pages,
# against opening the About box from the menu, alternating, in the same run.
# Usage: bench/notebook/run.sh BUILD_DIR [ROUNDS]
set -eu
build=${1:-build}
binary=$(find "$build" -name bench_notebook -type f -perm -u+x | head -n 1)
if [ -z "$binary" ]; then
  cmake --build "$build" --target bench_notebook >/dev/null
  binary=$(find "$build" -name bench_notebook -type f -perm -u+x | head -n 1)
fi
binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")
work=$(mktemp -d "${BENCH_DIR:-/tmp}/kvnotebook-XXXXXX")
trap 'rm -rf "$work"' EXIT
# Run from inside the scratch directory, never from the source tree.
cd "$work"
"$binary" "${2:-15}"
