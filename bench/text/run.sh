#!/usr/bin/env bash
# Text benchmark: full repaints of a 55-row list of names in many scripts against the same list
# of plain ASCII names, medians of alternating rounds.
# Usage: bench/text/run.sh BUILD_DIR [ROUNDS] [REPAINTS]
set -eu
build=${1:-build}
binary=$(find "$build" -name bench_text -type f -perm -u+x | head -n 1)
if [ -z "$binary" ]; then
  cmake --build "$build" --target bench_text >/dev/null
  binary=$(find "$build" -name bench_text -type f -perm -u+x | head -n 1)
fi
binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")
work=$(mktemp -d "${BENCH_DIR:-/tmp}/kvtext-XXXXXX")
trap 'rm -rf "$work"' EXIT
# Run from a scratch directory, never from the source tree.
cd "$work"
KORVANE_BACKEND=headless "$binary" "${2:-7}" "${3:-200}"
