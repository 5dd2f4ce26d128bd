#!/usr/bin/env bash
# Memory over a long slideshow: the main window, offscreen, steps its slideshow through COUNT
# photos of 4000 × 3000 (default 1000) and reports its resident size after adding them, after the
# first ten photos and at the end; the end must stay where the first ten left it. It also prints
# the mean time of one slideshow step against a full decode of the same photos.
# The photos are made once with ImageMagick into bench/out/slideshow/: eight different pictures,
# each under COUNT / 8 names (hard links), so every step decodes a real 4000 × 3000 JPEG.
# Usage: bench/slideshow.sh [BUILD_DIR]   (default ./build)
set -euo pipefail

cd "$(dirname "$0")/.."
build_dir=$(realpath "${1:-./build}")
bench="$build_dir/bench/slideshow_bench"
[[ -x "$bench" ]] || { echo "slideshow.sh: build it first ($bench)" >&2; exit 1; }
count=${COUNT:-1000}

out=bench/out/slideshow
mkdir -p "$out/pictures" "$out/set"
for i in 1 2 3 4 5 6 7 8; do
  picture="$out/pictures/p$i.jpg"
  [[ -s "$picture" ]] || /usr/bin/convert -seed "$i" -size 4000x3000 plasma:fractal -quality 90 "$picture"
done
rm -f "$out/set/"*.jpg
photos=()
for ((i = 1; i <= count; i++)); do
  name=$(printf '%s/set/photo%04d.jpg' "$out" "$i")
  ln "$out/pictures/p$(( (i - 1) % 8 + 1 )).jpg" "$name"
  photos+=("$(realpath "$name")")
done

# The program makes its folders and files under the documents folder: a home of its own.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=offscreen \
    "$bench" "${photos[@]}" 2> >(grep -v 'does not support' >&2)
