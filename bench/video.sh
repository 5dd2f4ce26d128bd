#!/usr/bin/env bash
# Exporting a video: 30 photos of 4000 × 3000 (12 MP JPEGs) and one 3-minute song as a 1920 × 1080
# MP4 by `lyalbum-cli video`, timed against the ffmpeg program doing the same work: the same
# photos fitted whole on the same ground, the same 1 s cross-fades and end fade, libx264 at the
# same preset, tune and quality, AAC 48 kHz. Targets: time ≤ 0.7 × ffmpeg's, peak memory ≤ 400 MB.
# When photofilmstrip-cli is installed (Debian's photofilmstrip), its render at 1280 × 720 of the
# same photos and song is timed too (target ≤ 0.5 ×).
# The inputs are made once into bench/out/video/.
# Usage: bench/video.sh [BUILD_DIR]   (default ./build; RUNS=n sets the runs at 1920 × 1080, 1;
# FFMPEG_LOOP=0 leaves out the slow one-decode-per-frame ffmpeg command)
set -euo pipefail

cd "$(dirname "$0")/.."
build_dir=$(realpath "${1:-./build}")
cli="$build_dir/src/cli/lyalbum-cli"
[[ -x "$cli" ]] || { echo "video.sh: build it first ($cli)" >&2; exit 1; }
export LANG=C.UTF-8
# The encoder's settings, as src/core/video/VideoEncoder.h has them.
preset=veryfast tune=stillimage crf=20
count=30 seconds=180 span=6 # a photo every 6 s, the next fading in over the first second

out=bench/out/video
mkdir -p "$out/photos"
if [[ ! -s "$out/photos/photo30.jpg" ]]; then
  echo "making $count photos of 4000 × 3000 and a song in $out ..." >&2
  for i in 1 2 3 4 5 6; do
    /usr/bin/convert -size 1000x750 -seed "$i" plasma:fractal -resize '4000x3000!' \
      -attenuate 0.4 +noise Gaussian -sampling-factor 2x2 -quality 92 "$out/photos/base$i.jpg"
  done
  # Thirty files: copies of the six above, each with a byte of its own.
  for ((i = 1; i <= count; i++)); do
    { cat "$out/photos/base$(( (i - 1) % 6 + 1 )).jpg"; printf '%s' "$i"; } >"$out/photos/photo$(printf '%02d' "$i").jpg"
  done
  rm -f "$out/photos/base"*.jpg
fi
if [[ ! -s "$out/song.mp3" ]]; then
  ffmpeg -nostdin -loglevel error -y -f lavfi -i "sine=frequency=220:duration=$seconds" \
    -f lavfi -i "anoisesrc=color=pink:amplitude=0.05:duration=$seconds" \
    -filter_complex "[0][1]amix=inputs=2,aformat=channel_layouts=stereo" -ar 44100 -c:a libmp3lame -b:a 192k \
    "$out/song.mp3"
fi
photos=("$out"/photos/photo*.jpg)

# Seconds and peak resident kilobytes of a command.
measure() {
  local log
  log=$(mktemp)
  /usr/bin/time -f '%e %M' -o "$log" "$@" >/dev/null
  cat "$log"
  rm -f "$log"
}

# The same video by the ffmpeg program, as the command line in cmd. loop: every frame decodes its
# photo again (-loop 1, as the guides write it); once: each photo decoded and fitted once, then
# repeated (the loop filter).
ffmpeg_command() {
  local mode=$1 target=$2 args=() filters="" last="" i
  for ((i = 0; i < count; i++)); do
    local length=$((span + 1))
    ((i == count - 1)) && length=$span
    if [[ $mode == loop ]]; then
      args+=(-loop 1 -framerate 30 -t "$length" -i "${photos[$i]}")
      filters+="[$i:v]scale=1920:1080:force_original_aspect_ratio=decrease,pad=1920:1080:(ow-iw)/2:(oh-ih)/2:color=0x0c0c0c,setsar=1,format=yuv420p[v$i];"
    else
      args+=(-i "${photos[$i]}")
      filters+="[$i:v]scale=1920:1080:force_original_aspect_ratio=decrease,pad=1920:1080:(ow-iw)/2:(oh-ih)/2:color=0x0c0c0c,setsar=1,format=yuv420p,loop=loop=$((length * 30 - 1)):size=1,setpts=N/30/TB,fps=30[v$i];"
    fi
  done
  last="v0"
  for ((i = 1; i < count; i++)); do
    filters+="[$last][v$i]xfade=transition=fade:duration=1:offset=$((i * span))[x$i];"
    last="x$i"
  done
  filters+="[$last]fade=t=out:st=$(echo "$seconds - 0.5" | bc):d=0.5[video];[$count:a]afade=t=out:st=$((seconds - 2)):d=2[sound]"
  cmd=(ffmpeg -nostdin -loglevel error -y "${args[@]}" -i "$out/song.mp3" -filter_complex "$filters"
    -map '[video]' -map '[sound]' -t "$seconds" -r 30 -c:v libx264 -preset "$preset" -tune "$tune" -crf "$crf"
    -profile:v high -level 4.0 -pix_fmt yuv420p -c:a aac -b:a 192k -ar 48000 -movflags +faststart "$target")
}

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
for ((run = 0; run < ${RUNS:-1}; run++)); do
  read -r ours_s ours_kb < <(measure env HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home" \
    "$cli" video -o "$out/ours.mp4" "${photos[@]}" "$out/song.mp3")
  printf 'lyalbum-cli video 1920x1080: %6.1f s, peak %4d MB (goal ≤ 400 MB)\n' "$ours_s" $((ours_kb / 1024))
  ffmpeg_command once "$out/ffmpeg-once.mp4"
  read -r once_s once_kb < <(measure "${cmd[@]}")
  printf 'ffmpeg, each photo fitted once: %6.1f s, peak %4d MB; ratio %.2f (goal ≤ 0.7)\n' "$once_s" \
    $((once_kb / 1024)) "$(echo "$ours_s / $once_s" | bc -l)"
  if [[ ${FFMPEG_LOOP:-1} != 0 ]]; then
    ffmpeg_command loop "$out/ffmpeg-loop.mp4"
    read -r loop_s loop_kb < <(measure "${cmd[@]}")
    printf 'ffmpeg, -loop 1 per photo:      %6.1f s, peak %4d MB; ratio %.2f (goal ≤ 0.7)\n' "$loop_s" \
      $((loop_kb / 1024)) "$(echo "$ours_s / $loop_s" | bc -l)"
  fi
done

if command -v photofilmstrip-cli >/dev/null; then
  # PhotoFilmStrip's photos move a little (see video-pfs-project.py): timed against ours still and
  # with pan and zoom.
  project="$out/pfs/video.pfs"
  rm -rf "$out/pfs" && mkdir -p "$out/pfs"
  python3 bench/video-pfs-project.py "$project" "$(realpath "$out/song.mp3")" "$span" "${photos[@]/#/$PWD/}"
  # Timed until its file is whole (the index written after its "Done"): PhotoFilmStrip 4.0 does
  # not end by itself here once the file is written.
  pfs_log=$(mktemp)
  pfs_video="$out/pfs/HD 720p@30.00 fps/video.mp4"
  started=$(date +%s.%N)
  env HOME="$home" photofilmstrip-cli -p "$project" -o "$out/pfs" -t 15 -f 6 >"$pfs_log" 2>&1 &
  pfs=$!
  while kill -0 "$pfs" 2>/dev/null && ! { grep -q Done "$pfs_log" && ffprobe -v quiet "$pfs_video"; }; do
    sleep 0.5
  done
  pfs_s=$(echo "$(date +%s.%N) - $started" | bc -l)
  kill "$pfs" 2>/dev/null || true
  wait "$pfs" 2>/dev/null || true
  grep -q Done "$pfs_log" || { echo "photofilmstrip-cli failed:"; tail -5 "$pfs_log"; }
  rm -f "$pfs_log"
  printf 'photofilmstrip-cli 1280x720:           %6.1f s\n' "$pfs_s"
  for moving in "" --pan-zoom; do
    read -r ours720_s ours720_kb < <(measure env HOME="$home" XDG_RUNTIME_DIR="$home" \
      "$cli" video -o "$out/ours-720.mp4" --size 1280x720 $moving "${photos[@]}" "$out/song.mp3")
    printf 'lyalbum-cli 1280x720 %-10s:        %6.1f s, peak %4d MB; ratio %.2f (goal ≤ 0.5)\n' "$moving" \
      "$ours720_s" $((ours720_kb / 1024)) "$(echo "$ours720_s / $pfs_s" | bc -l)"
  done
else
  echo "photofilmstrip-cli is not installed (apt-get install photofilmstrip): no comparison with it"
fi
