#!/usr/bin/env bash
# Tree copy and delete walks of the platform services against cp -r and rm -rf: 20,000 small
# files in 200 directories, medians of 5 alternating rounds, on a tmpfs where one can be
# mounted (else in BENCH_DIR or /tmp), then the system calls of one walk of 2,000 files each
# (with strace, when it is installed).
# Usage: bench/copy/run_tree.sh BUILD_DIR [FILES] [DIRECTORIES] [ROUNDS]
set -eu
build=${1:-build}
. "$(dirname "$0")/../common/run_common.sh"
bench_binary "$build" bench_tree
work=$(mktemp -d "${BENCH_DIR:-/tmp}/kvtree-XXXXXX")
mounted=0
if mount -t tmpfs -o size=2g tmpfs "$work" 2>/dev/null; then mounted=1; fi
cleanup() {
  if [ "$mounted" = 1 ]; then umount "$work"; fi
  rm -rf "$work"
}
trap cleanup EXIT
[ "$mounted" = 1 ] && echo "on a tmpfs" || echo "in $work"
"$binary" "$work/run" "${2:-20000}" "${3:-200}" "${4:-5}" 2>&1 || true
if command -v strace >/dev/null; then
  for walk in copy delete; do
    rm -rf "$work/count" && mkdir "$work/count"
    strace -c -o "$work/strace.txt" "$binary" "$work/count" 2000 20 0 "$walk" >/dev/null
    echo "system calls of the $walk walk of 2,000 files (the tree's own making included):"
    tail -n 1 "$work/strace.txt"
  done
  rm -rf "$work/count" && mkdir -p "$work/count/s"
  "$binary" "$work/count/s" 2000 20 0 copy >/dev/null
  strace -c -o "$work/strace.txt" cp -r "$work/count/s/source" "$work/count/cp"
  echo "system calls of cp -r of the same tree:"
  tail -n 1 "$work/strace.txt"
  strace -c -o "$work/strace.txt" rm -rf "$work/count/cp"
  echo "system calls of rm -rf of it:"
  tail -n 1 "$work/strace.txt"
fi
