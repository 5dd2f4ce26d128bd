#!/usr/bin/env bash
# Opening a large album → its first photo on screen: `lyalbum ALBUM` with 3,000 photo members
# against the same with 30, in the same run, alternating; and the large one once more with the
# album out of the page cache (posix_fadvise DONTNEED before each run). The photos are camera-like
# JPEGs of about 330 KB with an EXIF block and a camera preview in front of the frame header, as
# a phone's are. lyalbum prints the wall-clock time once the photo is painted
# (LYALBUM_EXIT_AFTER_PHOTO).
# Usage: bench/open-album.sh [BUILD_DIR]   (default ./build; RUNS=n sets the number of runs, 9)
set -euo pipefail

build_dir=$(realpath "${1:-./build}")
app="$build_dir/src/app/lyalbum"
cli="$build_dir/src/cli/lyalbum-cli"
for program in "$app" "$cli"; do
  [[ -x "$program" ]] || { echo "open-album.sh: build it first ($program)" >&2; exit 1; }
done
for tool in convert exiftool python3; do
  command -v "$tool" >/dev/null || { echo "open-album.sh: $tool not found (scripts/install-deps.sh)" >&2; exit 1; }
done

if [[ -z "${LYALBUM_OPEN_ALBUM_IN_XVFB:-}" ]]; then
  exec env LYALBUM_OPEN_ALBUM_IN_XVFB=1 xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$build_dir"
fi

runs=${RUNS:-9}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home="$work/home"
mkdir -p "$home" "$work/photos"

# One photo with an EXIF block holding a 160x120 preview, copied under 3,000 names.
convert -size 400x300 plasma:fractal -resize 1600x1200! -attenuate 0.2 +noise Gaussian -quality 90 "$work/photo.jpg"
convert "$work/photo.jpg" -resize 160x120 "$work/preview.jpg"
exiftool -q -overwrite_original -Make=Bench -Model=Phone "-ThumbnailImage<=$work/preview.jpg" "$work/photo.jpg"
for ((i = 1; i <= 3000; i++)); do
  ln "$work/photo.jpg" "$work/photos/$(printf 'IMG_%04d.jpg' "$i")"
done
(cd "$work/photos" && "$cli" make -o "$work/large.alb" IMG_*.jpg >/dev/null)
(cd "$work/photos" && "$cli" make -o "$work/small.alb" $(ls IMG_*.jpg | head -30) >/dev/null)

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

drop_from_cache() {
  python3 -c 'import os, sys
fd = os.open(sys.argv[1], os.O_RDONLY)
os.fsync(fd)
os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)' "$1"
}

# Microseconds from exec to the album's first photo on screen.
shown_us() {
  local start out shown
  rm -rf "$home/.config" "$home/Documents" "$home/.local"
  start=${EPOCHREALTIME/./}
  out=$(env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        XDG_CACHE_HOME="$home/.cache" LYALBUM_EXIT_AFTER_PHOTO=1 "$app" "$1" 2>/dev/null)
  shown=${out##*photo-shown }
  echo $(( shown / 1000 - start ))
}

shown_us "$work/large.alb" >/dev/null
shown_us "$work/small.alb" >/dev/null
large=() small=() cold=()
for ((i = 0; i < runs; i++)); do
  large+=("$(shown_us "$work/large.alb")")
  small+=("$(shown_us "$work/small.alb")")
  drop_from_cache "$work/large.alb"
  cold+=("$(shown_us "$work/large.alb")")
done
l=$(printf '%s\n' "${large[@]}" | median)
s=$(printf '%s\n' "${small[@]}" | median)
c=$(printf '%s\n' "${cold[@]}" | median)
awk -v l="$l" -v s="$s" -v c="$c" -v n="$runs" -v size="$(stat -c %s "$work/large.alb")" 'BEGIN {
  printf "open an album to its first photo (median of %d): 3,000 members (%.0f MB) %.0f ms, 30 members %.0f ms, ratio %.2f (target ≤ 1.2); 3,000 out of the page cache %.0f ms (target ≤ 300)\n",
         n, size / 1048576, l / 1000, s / 1000, l / s, c / 1000
}'
