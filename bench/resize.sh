#!/usr/bin/env bash
# Times `lyalbum-cli resize` against ImageMagick on the same 20 photos of 4000×3000.
# Usage: bench/resize.sh [BUILD_DIR]   (default ./build)
# The photos are made once and kept in bench/out/ (git-ignored).
set -euo pipefail

build_dir=$(realpath "${1:-./build}")
bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work="$bench_dir/out/resize"
photos="$work/photos-4000x3000"
count=20
max_side=800
magick=/usr/bin/convert # the real one, not a wrapper earlier in PATH
jobs=$(nproc)

cli="$build_dir/src/cli/lyalbum-cli"
[[ -x "$cli" ]] || cli=$(find "$build_dir" -name lyalbum-cli -type f -perm -u+x -print -quit 2>/dev/null || true)
if [[ -z "$cli" || ! -x "$cli" ]]; then
    echo "resize.sh: lyalbum-cli not found under $build_dir (build it first)" >&2
    exit 1
fi
if [[ ! -x "$magick" ]]; then
    echo "resize.sh: $magick not found (install imagemagick)" >&2
    exit 1
fi

# A photo-like picture: a soft colour field with a few sharp shapes and sensor-like noise, so
# the JPEG carries as much detail (and Huffman work) as a camera file of this size.
make_photo() {
    local seed=$1 file=$2
    RANDOM=$seed
    local draw=()
    for _ in 1 2 3 4 5 6; do
        local x=$((RANDOM % 4000)) y=$((RANDOM % 3000)) r=$((80 + RANDOM % 400))
        draw+=(-fill "rgb($((RANDOM % 256)),$((RANDOM % 256)),$((RANDOM % 256)))"
            -draw "circle $x,$y $((x + r)),$y")
    done
    "$magick" -size 1000x750 -seed "$seed" plasma:fractal -resize '4000x3000!' "${draw[@]}" \
        -attenuate 0.4 +noise Gaussian -sampling-factor 2x2 -quality 92 "$file.tmp.jpg"
    mv "$file.tmp.jpg" "$file"
}
export -f make_photo
export magick

mkdir -p "$photos"
missing=()
for i in $(seq -w 1 "$count"); do
    [[ -s "$photos/photo$i.jpg" ]] || missing+=("$i")
done
if ((${#missing[@]})); then
    echo "making ${#missing[@]} photos of 4000×3000 in $photos ..." >&2
    # shellcheck disable=SC2016 # $0 and $1 belong to the inner bash
    printf '%s\n' "${missing[@]}" |
        xargs -P "$jobs" -n 1 bash -c 'make_photo "$((10#$1))" "$0/photo$1.jpg"' "$photos"
fi
files=("$photos"/photo*.jpg)

out_cli="$work/lyalbum-cli"
out_magick="$work/imagemagick"
results="$work/resize.json"

# ImageMagick gets the same cores: one convert per photo, as many at once as there are cores.
magick_cmd="printf '%s\n' ${files[*]@Q} | xargs -P $jobs -I{} sh -c '$magick \"\$1\" -resize ${max_side}x${max_side} -quality 90 \"\$0/\$(basename \"\$1\")\"' ${out_magick@Q} {}"
cli_cmd="${cli@Q} resize --max $max_side -o ${out_cli@Q} ${files[*]@Q} >/dev/null"

# One run of each first: both must write every copy, or the timing means nothing.
rm -rf "$out_cli" "$out_magick" && mkdir -p "$out_magick"
bash -c "$cli_cmd"
bash -c "$magick_cmd"
for dir in "$out_cli" "$out_magick"; do
    written=$(find "$dir" -name '*.jpg' | wc -l)
    if ((written != count)); then
        echo "resize.sh: $dir holds $written copies, expected $count" >&2
        exit 1
    fi
done

if command -v hyperfine >/dev/null; then
    hyperfine --style basic --runs 5 --export-json "$results" \
        --prepare "rm -rf ${out_cli@Q} ${out_magick@Q} && mkdir -p ${out_magick@Q}" \
        -n lyalbum-cli "$cli_cmd" -n imagemagick "$magick_cmd" >&2
    read -r cli_s magick_s < <(python3 -c '
import json, sys
r = {x["command"]: x["median"] for x in json.load(open(sys.argv[1]))["results"]}
print(r["lyalbum-cli"], r["imagemagick"])' "$results")
else
    # Median of five runs with the shell's own clock.
    median_of_runs() {
        local cmd=$1 times=()
        for _ in 1 2 3 4 5; do
            rm -rf "$out_cli" "$out_magick" && mkdir -p "$out_magick"
            local start end
            start=$(date +%s.%N)
            bash -c "$cmd"
            end=$(date +%s.%N)
            times+=("$(python3 -c 'import sys; print(float(sys.argv[2]) - float(sys.argv[1]))' "$start" "$end")")
        done
        printf '%s\n' "${times[@]}" | sort -g | sed -n 3p
    }
    cli_s=$(median_of_runs "$cli_cmd")
    magick_s=$(median_of_runs "$magick_cmd")
fi

printf 'resize %d×4000×3000 --max %d: lyalbum-cli %.3f s, ImageMagick %.3f s, ratio %.2f\n' \
    "$count" "$max_side" "$cli_s" "$magick_s" "$(python3 -c 'import sys; print(float(sys.argv[1]) / float(sys.argv[2]))' "$cli_s" "$magick_s")"
