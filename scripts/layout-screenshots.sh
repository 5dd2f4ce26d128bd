#!/usr/bin/env bash
# Screenshots of the main window in its four layouts at two window sizes, with three photos and
# an opened album, under a virtual display. Used to check that a change of the window's inner
# shape leaves what the user sees pixel for pixel as it was:
#   scripts/layout-screenshots.sh build /tmp/before   # on the old code
#   scripts/layout-screenshots.sh build /tmp/after    # on the new code
#   scripts/layout-screenshots.sh --compare /tmp/before /tmp/after
# Usage: scripts/layout-screenshots.sh BUILD_DIR OUT_DIR
set -euo pipefail

if [[ "${1:-}" == "--compare" ]]; then
  before=$2 after=$3 status=0
  for shot in "$before"/*.png; do
    name=$(basename "$shot")
    if [[ ! -f "$after/$name" ]]; then
      echo "$name: missing in $after"; status=1; continue
    fi
    differing=$(compare -metric AE "$shot" "$after/$name" null: 2>&1 || true)
    echo "$name: $differing pixels differ"
    [[ "$differing" == "0" ]] || status=1
  done
  exit $status
fi

build_dir=$(realpath "$1")
out_dir=$(realpath -m "$2")
app="$build_dir/src/app/lyalbum"
cli="$build_dir/src/cli/lyalbum-cli"
[[ -x "$app" && -x "$cli" ]] || { echo "layout-screenshots.sh: build it first ($app)" >&2; exit 1; }

if [[ -z "${LYALBUM_SHOTS_IN_XVFB:-}" ]]; then
  exec env LYALBUM_SHOTS_IN_XVFB=1 xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$build_dir" "$out_dir"
fi

mkdir -p "$out_dir"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/photos"
# Photos of three shapes: landscape, portrait, square; drawn, so every run has the same pixels.
convert -size 1200x800 gradient:'#3060c0-#f0c040' -fill white -draw 'circle 600,400 600,150' \
  "$work/photos/风景.jpg"
convert -size 600x900 gradient:'#208040-#e0e0f0' -fill '#a02020' -draw 'rectangle 100,200 500,700' \
  "$work/photos/人像.jpg"
convert -seed 7 -size 700x700 plasma:fractal "$work/photos/方形.jpg" 2>/dev/null ||
  convert -size 700x700 gradient:'#800080-#00c0c0' "$work/photos/方形.jpg"
"$cli" make -o "$work/相册.alb" "$work/photos/风景.jpg" "$work/photos/方形.jpg" >/dev/null

settings_dir="$work/home/Documents/岚影音乐电子相册/相册设置"
for layout in A B C D; do
  for size in 1024x700 1400x900; do
    rm -rf "$work/home"
    mkdir -p "$settings_dir"
    # The floating tips come and go with timing: switched off, as a user can.
    printf '[Default]\r\n上次窗口=%s\r\nNoshowFloatTip_SLT=Y\r\nNoshowFloatTip_LST=Y\r\nNoshowFloatTip_SLIDE=Y\r\n' "$layout" >"$settings_dir/LYalbum.ini"
    # Now and then the display refuses a connection right after the last program left: try again.
    window=""
    for attempt in 1 2 3; do
      env HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
        XDG_CACHE_HOME="$work/home/.cache" LANG=C.UTF-8 \
        "$app" "$work/相册.alb" "$work/photos/人像.jpg" >"$work/log.txt" 2>&1 &
      pid=$!
      for _ in $(seq 100); do
        window=$(xdotool search --pid "$pid" --onlyvisible --name '岚影' 2>/dev/null | head -1 || true)
        [[ -n "$window" ]] || ! kill -0 "$pid" 2>/dev/null && break
        sleep 0.1
      done
      [[ -n "$window" ]] && break
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
      sleep 1
    done
    [[ -n "$window" ]] || { echo "layout $layout: no window" >&2; cat "$work/log.txt" >&2; exit 1; }
    xdotool windowmove "$window" 0 0 windowsize "$window" "${size%x*}" "${size#*x}"
    sleep 1.5
    import -window "$window" "$out_dir/layout-$layout-$size.png"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
done
ls "$out_dir"
