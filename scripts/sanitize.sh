#!/usr/bin/env bash
# Builds everything with sanitizers in a build folder of its own and runs every test there:
#   bash scripts/sanitize.sh address,undefined     (build-asan)
#   bash scripts/sanitize.sh thread                (build-tsan)
# The suppressions name only what lies in libraries outside the project (fontconfig, libdbus).
set -eu
cd "$(dirname "$0")/.."
kind=${1:-address,undefined}
case "$kind" in
  thread) dir=build-tsan ;;
  *) dir=build-asan ;;
esac
bash scripts/setup.sh
cmake -S . -B "$dir" -G Ninja -DKORVANE_SANITIZE="$kind" -DKORVANE_BENCH=OFF
cmake --build "$dir" -j "$(nproc)"
supp="$PWD/tests/sanitizers"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp"
export TSAN_OPTIONS="suppressions=$supp/tsan.supp halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1"
cd "$dir" && ctest --output-on-failure -j "$(nproc)" --timeout 900
