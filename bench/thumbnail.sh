#!/usr/bin/env bash
# A thumbnail from the camera's preview, from a first decode and from the shared thumbnail cache,
# against decoding the photo whole, in one run.
# Usage: bench/thumbnail.sh [BUILD_DIR]   (default ./build; ROUNDS=n sets the rounds, 15)
# The photos are made once and kept in bench/out/ (git-ignored); the preview is written into the
# EXIF block by exiftool, as a camera does.
set -euo pipefail

build_dir=$(realpath "${1:-./build}")
bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work="$bench_dir/out/thumbnail"
photo="$work/photo-4000x3000.jpg"
camera="$work/camera-4000x3000.jpg"
magick=/usr/bin/convert

program="$build_dir/bench/thumbnail_bench"
[[ -x "$program" ]] || { echo "thumbnail.sh: build it first ($program)" >&2; exit 1; }
command -v exiftool >/dev/null || { echo "thumbnail.sh: exiftool not found (libimage-exiftool-perl)" >&2; exit 1; }

if [[ ! -s "$camera" ]]; then
    mkdir -p "$work"
    echo "making a 4000×3000 photo and its camera copy in $work ..." >&2
    "$magick" -size 1000x750 -seed 7 plasma:fractal -resize '4000x3000!' \
        -attenuate 0.4 +noise Gaussian -sampling-factor 2x2 -quality 92 "$photo"
    "$magick" "$photo" -resize 160x120 -quality 85 "$work/preview.jpg"
    exiftool -q -o "$camera.tmp.jpg" "-ThumbnailImage<=$work/preview.jpg" "$photo"
    mv "$camera.tmp.jpg" "$camera"
fi

"$program" "$photo" "$camera" "$work/cache" "${ROUNDS:-15}"
