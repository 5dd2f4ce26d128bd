#!/usr/bin/env bash
# The window's event loop while 1,000 photos of 4000 × 3000 are added through the add-files dialog
# and their first thumbnails and the first photo are decoded: the longest gap between the ticks of
# a 10 ms timer (target: never more than 50 ms), in the real main window (offscreen, a temporary
# home and an empty thumbnail cache each run). Twelve photos are made once in bench/out/stall/ and
# chosen again and again, so the first nine thumbnails are all different photos.
# Usage: bench/stall.sh [BUILD_DIR]   (default ./build; RUNS=n sets the runs, 5)
set -euo pipefail

build_dir=$(realpath "${1:-./build}")
bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work="$bench_dir/out/stall"
program="$build_dir/bench/workset_bench"
[[ -x "$program" ]] || { echo "stall.sh: build it first ($program)" >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen LANG=C.UTF-8

mkdir -p "$work"
for i in $(seq -w 1 12); do
  if [[ ! -s "$work/p$i.jpg" ]]; then
    echo "making $work/p$i.jpg ..." >&2
    /usr/bin/convert -size 1000x750 -seed "$((10#$i))" plasma:fractal -resize '4000x3000!' \
      -attenuate 0.4 +noise Gaussian -sampling-factor 2x2 -quality 92 "$work/p$i.jpg"
  fi
done

gaps=()
for ((run = 0; run < ${RUNS:-5}; run++)); do
  cache=$(mktemp -d)
  line=$(XDG_CACHE_HOME="$cache" "$program" stall "$work" 1000 2>/dev/null)
  rm -rf "$cache"
  echo "$line"
  gaps+=("$(sed -n 's/.*longest gap \([0-9]*\) ms.*/\1/p' <<<"$line")")
done
printf '%s\n' "${gaps[@]}" | sort -n | awk '{ v[NR] = $1 } END {
  printf "longest event-loop gap while adding 1,000 photos: median %d ms, worst %d ms of %d runs (target ≤ 50 ms)\n",
         v[int((NR + 1) / 2)], v[NR], NR }'
