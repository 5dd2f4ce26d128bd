#!/usr/bin/env bash
# Tags and covers of 1,000 songs read for the list (best tag and a thumbnail-sized cover each),
# against reading only their ID3v1 blocks, in one run. Target: at most 2 s for the 1,000 (CPU time of
# the reading thread, so that other load on the machine does not count).
# Usage: bench/tags.sh [BUILD_DIR]   (default ./build; SONGS=n, ROUNDS=n: 1000 songs, 5 rounds)
# The songs are made once and kept in bench/out/tags/ (git-ignored): one lame tone, copied, each
# copy tagged with its own ID3v2 tag and a 500 × 500 JPEG cover.
set -euo pipefail

build_dir=$(realpath "${1:-./build}")
bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work="$bench_dir/out/tags"
program="$build_dir/bench/tags_bench"
[[ -x "$program" ]] || { echo "tags.sh: build it first ($program)" >&2; exit 1; }
command -v lame >/dev/null || { echo "tags.sh: lame not found" >&2; exit 1; }

mkdir -p "$work"
if [[ ! -s "$work/tone.mp3" ]]; then
    ffmpeg -nostdin -loglevel error -y -f lavfi -i "sine=frequency=440:duration=3" -ac 2 "$work/tone.wav"
    lame --quiet -b 128 "$work/tone.wav" "$work/tone.mp3"
    rm -f "$work/tone.wav"
fi
if [[ ! -s "$work/cover.jpg" ]]; then
    /usr/bin/convert -size 500x500 -seed 3 plasma:fractal -quality 90 "$work/cover.jpg"
fi
"$program" "$work/tone.mp3" "$work/cover.jpg" "$work/songs" "${SONGS:-1000}" "${ROUNDS:-5}"
