#!/usr/bin/env bash
# HEIC photos of 12 megapixels, each against a reference in the same run:
#   a thumbnail from the file's thumbnail item   vs  a full decode of the same photo (in-process)
#   a full decode, and one at the shown size     vs  heif-convert of the same file to PNG
#   (whole processes, both on one processor)
# Usage: bench/heif.sh [BUILD_DIR]   (default ./build; ROUNDS=n sets the rounds, 15)
# The photo is made once (heif-enc, with a 320-pixel thumbnail item as phones add one) and kept
# in bench/out/ (git-ignored).
set -euo pipefail

build_dir=$(realpath "${1:-./build}")
bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work="$bench_dir/out/heif"
photo="$work/photo-4000x3000.heic"
magick=/usr/bin/convert

program="$build_dir/bench/heif_bench"
[[ -x "$program" ]] || { echo "heif.sh: build it first ($program)" >&2; exit 1; }
for tool in heif-enc heif-convert hyperfine taskset; do
    command -v "$tool" >/dev/null || { echo "heif.sh: $tool not found (scripts/install-deps.sh)" >&2; exit 1; }
done

if [[ ! -s "$photo" ]]; then
    mkdir -p "$work"
    echo "making a 4000×3000 HEIC in $work (takes a while) ..." >&2
    # A photo-like picture with the sensor noise of a phone's, about the 2–3 MB a phone writes.
    "$magick" -size 1000x750 -seed 7 plasma:fractal -resize '4000x3000!' \
        -attenuate 0.15 +noise Gaussian "$work/source.png"
    heif-enc -q 60 -t 320 "$work/source.png" -o "$photo.tmp.heic" >/dev/null
    mv "$photo.tmp.heic" "$photo"
    rm -f "$work/source.png"
fi

"$program" thumbnail "$photo" "${ROUNDS:-15}"

# median seconds of a hyperfine run, from its JSON export
median() { awk -F'[:,]' '/"median"/ { gsub(/ /, "", $2); print $2; exit }' "$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
one=(taskset -c 0)
hyperfine -N --warmup 1 --runs "${RUNS:-7}" --export-json "$work/convert.json" \
    "${one[*]} heif-convert --quiet $photo $work/out.png" >/dev/null
hyperfine -N --warmup 1 --runs "${RUNS:-7}" --export-json "$work/full.json" \
    "${one[*]} $program decode $photo" >/dev/null
hyperfine -N --warmup 1 --runs "${RUNS:-7}" --export-json "$work/shown.json" \
    "${one[*]} $program decode $photo 800x600" >/dev/null
convert_s=$(median "$work/convert.json")
full_s=$(median "$work/full.json")
shown_s=$(median "$work/shown.json")
echo "HEIC 4000×3000 on one processor: heif-convert to PNG ${convert_s} s; full decode ${full_s} s, ratio $(ratio "$full_s" "$convert_s") (target ≤ 1.0); at 800×600 ${shown_s} s, ratio $(ratio "$shown_s" "$convert_s") (target ≤ 0.5)"
