#!/usr/bin/env bash
# Profile benchmark: loading files of many keys against awk building the same table.
# Usage: bench/profile/run.sh BUILD_DIR [ROUNDS]
set -eu
build=${1:-build}
binary=$(find "$build" -name bench_profile -type f -perm -u+x | head -n 1)
if [ -z "$binary" ]; then
  cmake --build "$build" --target bench_profile >/dev/null
  binary=$(find "$build" -name bench_profile -type f -perm -u+x | head -n 1)
fi
binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")
work=$(mktemp -d "${BENCH_DIR:-/tmp}/kvprofile-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
"$binary" "$work" "${2:-7}"
