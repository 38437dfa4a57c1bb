#!/usr/bin/env bash
# Starts Korvane from the build folder; until the file manager exists, the window-system demo.
set -eu
build=${1:-build}
for exe in "$build/src/app/korvane" "$build/src/pm/korvane-pmdemo"; do
  if [ -x "$exe" ]; then exec "$exe"; fi
done
echo "run: nothing to start in $build yet" >&2
exit 1
