#!/usr/bin/env bash
# Fails, naming file and line, when an #include in src/ goes against the arrows between the
# program's folders. With --graph it prints instead how many #include lines go from each folder
# to each other one.
# Usage: check-layers.sh SOURCE_DIR [--graph]
set -u
root="${1:-.}"
mode="${2:-check}"
cd "$root/src" || { echo "check-layers: cannot enter $root/src" >&2; exit 2; }

# The folders from the top down and the folders each one may use. A folder may only use folders
# further down the table, so the arrows can never close a circle; the script checks that too.
# A file belongs to the longest folder of the table that holds it; "pm" is the window system's
# own headers at the top of src/pm.
table=(
  "app:           settingsui ops launch panels dialogdrawing config programstate resources pm platform"
  "settingsui:    ops launch panels dialogdrawing config programstate resources pm platform"
  "ops:           launch panels dialogdrawing config programstate resources pm platform"
  "launch:        panels dialogdrawing config programstate resources pm platform"
  "panels:        dialogdrawing config programstate resources pm platform"
  "dialogdrawing: config programstate resources pm platform"
  "config:        programstate resources pm platform"
  "programstate:  resources pm platform"
  "resources:     pm platform"
  "pm/demo:       pm platform"
  "pm/dialogs:    pm/controls pm/core pm/gfx pm platform"
  "pm/controls:   pm/core pm/backend pm/gfx pm platform"
  "pm/automation: pm/core pm/backend pm/gfx pm platform"
  "pm/core:       pm/backend pm/gfx pm platform"
  "pm/backend:    pm/gfx pm platform"
  "pm/gfx:        pm platform"
  "pm:            platform"
  "platform/cmd:  platform"
  "platform:"
)

declare -A allowed=()
rooms=()
status=0
for row in "${table[@]}"; do
  room="${row%%:*}"
  rooms+=("$room")
  for target in ${row#*:}; do allowed["$room>$target"]=1; done
done
for ((i = 0; i < ${#rooms[@]}; ++i)); do
  for target in ${table[i]#*:}; do
    below=0
    for ((j = i + 1; j < ${#rooms[@]}; ++j)); do [ "${rooms[j]}" = "$target" ] && below=1; done
    if [ $below -eq 0 ]; then
      echo "check-layers: the table lets ${rooms[i]} use $target, which is not below it" >&2
      status=1
    fi
  done
done

# The folder of a path below src/: the longest folder of the table that holds it.
room_of() {
  local path=$1 best="" room
  for room in "${rooms[@]}"; do
    if [[ "$path" == "$room/"* && ${#room} -gt ${#best} ]]; then best=$room; fi
  done
  echo "$best"
}

declare -A counts=()
while IFS= read -r -d '' file; do
  file=${file#./}
  from=$(room_of "$file")
  if [ -z "$from" ]; then
    echo "check-layers: $file lies in no folder of the table" >&2
    status=1
    continue
  fi
  dir=$(dirname "$file")
  number=0
  while IFS= read -r line || [ -n "$line" ]; do
    number=$((number + 1))
    [[ "$line" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]] || continue
    included=${BASH_REMATCH[1]}
    if [ -f "$dir/$included" ]; then
      target=$(realpath -m --relative-to=. "$dir/$included")
    elif [ -f "$included" ]; then
      target=$included
    else
      continue  # not a file of src/ (a generated or outside header)
    fi
    to=$(room_of "$target")
    [ "$to" = "$from" ] && continue
    counts["$from -> $to"]=$((${counts["$from -> $to"]:-0} + 1))
    if [ -z "$to" ] || [ -z "${allowed["$from>$to"]:-}" ]; then
      [ "$mode" = "--graph" ] ||
        echo "$root/src/$file:$number: includes $target: $from may not use ${to:-that folder}" >&2
      status=1
    fi
  done <"$file"
done < <(find . -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)

if [ "$mode" = "--graph" ]; then
  for arrow in "${!counts[@]}"; do echo "$arrow  ${counts[$arrow]}"; done | sort
  exit 0
fi
exit $status
