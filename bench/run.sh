#!/usr/bin/env bash
# Runs every benchmark against its peer command, on demand (make bench). Each section reports
# ratios measured in the same run; add a section per benchmark.
set -eu
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)

# --- copy: DosCopy of a 1 GiB file vs cp, deleting 100,000 files vs rm -rf ---
bash "$here/copy/run.sh" "$build"

# --- ops: the program's Copy of a 1 GiB file vs cp, of 2,000 small files vs the same Copy without
# its progress dialog and panel updates and vs bare DosCopy ---
bash "$here/ops/run.sh" "$build"

# --- tree: copy and delete walks of 20,000 files in 200 directories vs cp -r and rm -rf ---
bash "$here/copy/run_tree.sh" "$build"

# --- panels: reading 100,000 entries vs ls -l, 10,000 AddItem vs two reads, panel memory ---
bash "$here/panels/run.sh" "$build"

# --- startup: the whole program until idle at 10,000 and 100,000 entries vs ls -l, one page
# of scrolling in 100,000 rows, resident memory ---
bash "$here/startup/run.sh" "$build"

# --- dirwindow: 100,000 rows appended, 10,000 inserted in the middle, page scrolling, memory ---
bash "$here/dirwindow/run.sh" "$build"

# --- profile: loading 100,000 and 400,000 keys vs awk building the same table ---
bash "$here/profile/run.sh" "$build"

# --- notebook: opening the settings notebook and turning its pages vs opening the About box ---
bash "$here/notebook/run.sh" "$build"

# --- launch: StartProgram until the end notification vs posix_spawn and waitpid ---
bash "$here/launch/run.sh" "$build"

# --- treewalk: the program's own tree walk copying and deleting 20,000 files in 200 directories
# vs cp -r and rm -rf, and 1,000 and 10,000 subdirectories of one file each ---
bash "$here/treewalk/run.sh" "$build"

# --- text: full repaints of 55 rows of names in many scripts vs the same of plain ASCII names ---
bash "$here/text/run.sh" "$build"
