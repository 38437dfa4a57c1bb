#!/usr/bin/env bash
# Fails, naming the files, when a C++ source of the tree does not follow .clang-format.
# Usage: check-format.sh SOURCE_DIR
set -u
root="${1:-.}"
cd "$root" || { echo "check-format: cannot enter $root" >&2; exit 2; }
formatter=$(command -v clang-format || command -v clang-format-14 || true)
if [ -z "$formatter" ]; then
  echo "check-format: clang-format is not installed" >&2
  exit 1
fi
status=0
while IFS= read -r -d '' file; do
  if ! "$formatter" --dry-run -Werror "$file" >/dev/null 2>&1; then
    echo "check-format: $file does not follow .clang-format (run: clang-format -i $file)" >&2
    status=1
  fi
done < <(find src tests bench -type f \( -name '*.cpp' -o -name '*.h' \) -print0)
exit $status
