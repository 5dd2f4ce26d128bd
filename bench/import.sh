#!/usr/bin/env bash
# Playlist import in the real main window (offscreen, a temporary home each run): a one-key list
# naming one song N times, for N of 1,000, 10,000 and 100,000 (beyond the working set's limit,
# 200,000). Prints the rows added, the time until control is back with the user and the resident
# size each row adds; the reference is the same import of 1,000 lines, so the time ratio should
# stay near N / 1,000 (linear) and the bytes per row flat.
# Usage: bench/import.sh [BUILD_DIR]   (default ./build)
set -euo pipefail

build_dir=$(realpath "${1:-./build}")
program="$build_dir/bench/import_bench"
[[ -x "$program" ]] || { echo "import.sh: build it first ($program)" >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen LANG=C.UTF-8

ms_of() { sed -n 's/.* in \([0-9]*\) ms.*/\1/p' <<<"$1"; }
reference=$("$program" import 1000)
echo "$reference"
ref_ms=$(ms_of "$reference")
for n in ${IMPORT_SIZES:-10000 100000 200000}; do
  result=$("$program" import "$n")
  awk -v r="$result" -v ms="$(ms_of "$result")" -v ref="$ref_ms" -v n="$n" 'BEGIN {
    printf "%s; time ratio to 1,000 lines %.1f (linear: %.1f)\n", r, ms / (ref > 0 ? ref : 1), (n > 100000 ? 100000 : n) / 1000
  }'
done
