#!/usr/bin/env bash
# The working set's bulk work in the real main window (offscreen, a temporary home each run):
#   adding 250 and 1,000 photos through the add-files dialog path
#   loading an album of 250 and of 1,000 photos into the working set
# Each figure is the median of RUNS runs (default 5) of the time until control is back with the
# user; the target is under 2 s for 1,000, growing linearly (1,000 / 250 near 4).
# Photos are 1024 × 768 JPEGs made once in bench/out/workset/; every album member has a note.
# Usage: bench/workset.sh [BUILD_DIR]   (default ./build)
set -euo pipefail

build_dir=$(realpath "${1:-./build}")
bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work="$bench_dir/out/workset"
program="${WORKSET_BENCH:-$build_dir/bench/workset_bench}"
cli="$build_dir/src/cli/lyalbum-cli"
for p in "$program" "$cli"; do
  [[ -x "$p" ]] || { echo "workset.sh: build it first ($p)" >&2; exit 1; }
done
runs=${RUNS:-5}
export QT_QPA_PLATFORM=offscreen LANG=C.UTF-8
mkdir -p "$work"

"$program" photos "$work/photos" 1000 1024 768
for n in 250 1000; do
  album="$work/album$n.alb"
  if [[ ! -s "$album" ]]; then
    mapfile -t files < <(ls "$work/photos"/*.jpg | head -n "$n")
    notes=()
    for f in "${files[@]}"; do notes+=(--note "$(basename "$f")=照片 $(basename "$f") 的说明"); done
    "$cli" make -o "$album" "${notes[@]}" "${files[@]}" >/dev/null
  fi
done

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ms_of() { "$@" | sed -n 's/.*: \([0-9]*\) ms/\1/p'; }

declare -A result
for n in 250 1000; do
  times=()
  for ((i = 0; i < runs; i++)); do times+=("$(ms_of "$program" add "$work/photos" "$n")"); done
  result[add$n]=$(printf '%s\n' "${times[@]}" | median)
  times=()
  for ((i = 0; i < runs; i++)); do times+=("$(ms_of "$program" album "$work/album$n.alb")"); done
  result[album$n]=$(printf '%s\n' "${times[@]}" | median)
done

for what in add album; do
  awk -v w="$what" -v a="${result[${what}250]}" -v b="${result[${what}1000]}" -v r="$runs" 'BEGIN {
    label = (w == "add") ? "add photos through the dialog" : "load an album of photos"
    printf "%s (median of %d): 250 in %d ms, 1,000 in %d ms, ratio %.2f (target under 2000 ms, ratio near 4)\n",
           label, r, a, b, b / a
  }'
done
