#!/usr/bin/env bash
# Exec → a 12 MP JPEG on screen: `lyalbum PHOTO` against `feh PHOTO`, both under xvfb-run in the
# same run, alternating. lyalbum prints the wall-clock time once the photo is painted
# (LYALBUM_EXIT_AFTER_PHOTO); feh shows it for 1 ms and ends (--on-last-slide quit), so its figure also
# holds its exit: the ratio leans a little to lyalbum's side. The desktop's thumbnail cache is
# emptied before every run of either, so no run finds the photo's thumbnail made by the one before.
# Usage: bench/photo-start.sh [BUILD_DIR]   (default ./build; RUNS=n sets the number of runs, 15)
set -euo pipefail

build_dir=$(realpath "${1:-./build}")
app="$build_dir/src/app/lyalbum"
[[ -x "$app" ]] || { echo "photo-start.sh: build it first ($app)" >&2; exit 1; }
for tool in feh convert; do
  command -v "$tool" >/dev/null || { echo "photo-start.sh: $tool not found (scripts/install-deps.sh)" >&2; exit 1; }
done

if [[ -z "${LYALBUM_PHOTO_START_IN_XVFB:-}" ]]; then
  exec env LYALBUM_PHOTO_START_IN_XVFB=1 xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$build_dir"
fi

runs=${RUNS:-15}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home="$work/home"
mkdir -p "$home"
# A camera-like photo: detail everywhere (plasma and some noise), 4000x3000, about 4.5 MB at
# quality 92, no preview.
photo="$work/photo.jpg"
convert -size 1000x750 plasma:fractal -resize 4000x3000! -attenuate 0.25 +noise Gaussian -quality 92 "$photo"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

lyalbum_us() {
  local start out shown
  rm -rf "$home/.cache"
  start=${EPOCHREALTIME/./}
  out=$(env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        XDG_CACHE_HOME="$home/.cache" LYALBUM_EXIT_AFTER_PHOTO=1 "$app" "$photo" 2>/dev/null)
  shown=${out##*photo-shown }
  echo $(( shown / 1000 - start ))
}

feh_us() {
  local start end
  start=${EPOCHREALTIME/./}
  HOME="$home" feh --on-last-slide quit -D 0.001 "$photo" >/dev/null 2>&1
  end=${EPOCHREALTIME/./}
  echo $(( end - start ))
}

lyalbum_us >/dev/null
feh_us >/dev/null
ours=() theirs=()
for ((i = 0; i < runs; i++)); do
  ours+=("$(lyalbum_us)")
  theirs+=("$(feh_us)")
done
a=$(printf '%s\n' "${ours[@]}" | median)
b=$(printf '%s\n' "${theirs[@]}" | median)
awk -v a="$a" -v b="$b" -v n="$runs" -v size="$(stat -c %s "$photo")" 'BEGIN {
  printf "exec to a 12 MP JPEG (%.1f MB) on screen (median of %d): lyalbum %.0f ms, feh %.0f ms, ratio %.2f (target ≤ 1.1)\n",
         size / 1048576, n, a / 1000, b / 1000, a / b
}'
