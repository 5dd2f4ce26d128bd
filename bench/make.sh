#!/usr/bin/env bash
# Making an album while a song plays: the longest gap of the window's event loop (target: never
# more than 50 ms) and the lag of the lyrics' marks meanwhile (target: median ≤ 20 ms, largest
# ≤ 50 ms), in the real main window (offscreen, a temporary home each run). The album holds 20
# songs and 200 photos of 3000 × 2000 scaled to at most 800 pixels, SIZE_MB in all (default 1024):
# made once in a temporary folder and removed at the end.
# Usage: bench/make.sh [BUILD_DIR]   (default ./build; RUNS=n sets the runs, 3)
set -euo pipefail

build_dir=$(realpath "${1:-./build}")
program="$build_dir/bench/make_bench"
[[ -x "$program" ]] || { echo "make.sh: build it first ($program)" >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen LANG=C.UTF-8

inputs=$(mktemp -d)
trap 'rm -rf "$inputs"' EXIT
echo "making 200 photos and 20 songs in $inputs ..." >&2
for i in $(seq -w 1 10); do
  /usr/bin/convert -size 750x500 -seed "$((10#$i))" plasma:fractal -resize '3000x2000!' \
    -attenuate 0.4 +noise Gaussian -sampling-factor 2x2 -quality 90 "$inputs/photo0$i.jpg"
done
# Twenty different photos of the same kind: copies of the ten above, each with a byte of its own.
for i in $(seq -w 11 200); do
  src="$inputs/photo0$(printf '%02d' $(( (10#$i - 1) % 10 + 1 ))).jpg"
  { cat "$src"; printf '%s' "$i"; } >"$inputs/photo$(printf '%03d' $((10#$i))).jpg"
done
photos_bytes=$(du -cb "$inputs"/photo*.jpg | tail -1 | cut -f1)
song_bytes=$(( (${SIZE_MB:-1024} * 1024 * 1024 - photos_bytes) / 20 ))
(( song_bytes > 0 )) || song_bytes=1
for i in $(seq -w 1 20); do
  head -c "$song_bytes" /dev/urandom >"$inputs/song$i.mp3"
done

for ((run = 0; run < ${RUNS:-3}; run++)); do
  home=$(mktemp -d)
  env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
      XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home" \
      "$program" "$inputs" 2> >(grep -v 'does not support' >&2)
  rm -rf "$home"
done
