#!/usr/bin/env bash
# Decoding a 4000×3000 JPEG at the size it is shown at (a thumbnail in a 97×97 box, a picture in
# an 800×600 area) against decoding it whole, all through the program's own decoder, in one run.
# Usage: bench/decode.sh [BUILD_DIR]   (default ./build; ROUNDS=n sets the rounds, 15)
# The photo is made once and kept in bench/out/ (git-ignored).
set -euo pipefail

build_dir=$(realpath "${1:-./build}")
bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work="$bench_dir/out/decode"
photo="$work/photo-4000x3000.jpg"
magick=/usr/bin/convert # the real one, not a wrapper earlier in PATH

program="$build_dir/bench/decode_bench"
[[ -x "$program" ]] || { echo "decode.sh: build it first ($program)" >&2; exit 1; }
[[ -x "$magick" ]] || { echo "decode.sh: $magick not found (install imagemagick)" >&2; exit 1; }

# A photo-like picture: a soft colour field with sensor-like noise, 4:2:0 as cameras write it,
# so the JPEG carries as much detail (and Huffman work) as a camera file of this size.
if [[ ! -s "$photo" ]]; then
    mkdir -p "$work"
    echo "making a 4000×3000 photo in $work ..." >&2
    "$magick" -size 1000x750 -seed 7 plasma:fractal -resize '4000x3000!' \
        -attenuate 0.4 +noise Gaussian -sampling-factor 2x2 -quality 92 "$photo.tmp.jpg"
    mv "$photo.tmp.jpg" "$photo"
fi

"$program" "$photo" "${ROUNDS:-15}"
