# What the benchmarks' run.sh scripts share; sourced, not run.

# bench_binary BUILD_DIR NAME: sets $binary to the benchmark's executable below the build
# directory, as an absolute path, building it first when it is missing.
bench_binary() {
  binary=$(find "$1" -name "$2" -type f -perm -u+x | head -n 1)
  if [ -z "$binary" ]; then
    cmake --build "$1" --target "$2" >/dev/null
    binary=$(find "$1" -name "$2" -type f -perm -u+x | head -n 1)
  fi
  if [ -z "$binary" ]; then
    echo "no $2 below $1" >&2
    exit 1
  fi
  binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")
}

# bench_scratch PREFIX: sets $work to a new scratch directory below $BENCH_DIR (else /tmp) and
# removes it, made writable again first, when the script ends.
bench_scratch() {
  work=$(mktemp -d "${BENCH_DIR:-/tmp}/$1-XXXXXX")
  trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
}
