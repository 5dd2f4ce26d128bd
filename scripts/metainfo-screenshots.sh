#!/usr/bin/env bash
# Takes the AppStream metainfo's screenshots from the real program under a virtual display:
#   scripts/metainfo-screenshots.sh build resources/desktop/screenshots
# main-window.png: three photos and an opened album; make-album.png: the make-album dialog.
# Small on purpose (a 16:9 window, 256 colours): they are kept in the repository.
set -euo pipefail

build_dir=$(realpath "$1")
out_dir=$(realpath -m "$2")
app="$build_dir/src/app/lyalbum"
cli="$build_dir/src/cli/lyalbum-cli"
[[ -x "$app" && -x "$cli" ]] || { echo "metainfo-screenshots.sh: build it first ($app)" >&2; exit 1; }

if [[ -z "${LYALBUM_SHOTS_IN_XVFB:-}" ]]; then
  exec env LYALBUM_SHOTS_IN_XVFB=1 xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$build_dir" "$out_dir"
fi

mkdir -p "$out_dir"
work=$(mktemp -d)
pid=""
trap '[[ -n "$pid" ]] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/photos"
# Drawn photos, so every run has the same pixels.
convert -size 1200x800 gradient:'#3060c0-#f0c040' -fill white -draw 'circle 600,400 600,150' \
  "$work/photos/海边日出.jpg"
convert -size 600x900 gradient:'#208040-#e0e0f0' -fill '#a02020' -draw 'rectangle 100,200 500,700' \
  "$work/photos/红门.jpg"
convert -size 700x700 gradient:'#800080-#00c0c0' -fill '#f0f0f0' -draw 'circle 350,350 350,150' \
  "$work/photos/月亮.jpg"
"$cli" make -o "$work/旅行相册.alb" "$work/photos/海边日出.jpg" "$work/photos/月亮.jpg" >/dev/null

settings_dir="$work/home/Documents/岚影音乐电子相册/相册设置"
mkdir -p "$settings_dir"
# The floating tips come and go with timing: switched off, as a user can.
printf '[Default]\r\n上次窗口=A\r\nNoshowFloatTip_SLT=Y\r\nNoshowFloatTip_LST=Y\r\nNoshowFloatTip_SLIDE=Y\r\n' \
  >"$settings_dir/LYalbum.ini"
env HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
  XDG_CACHE_HOME="$work/home/.cache" LANG=C.UTF-8 \
  "$app" "$work/旅行相册.alb" "$work/photos/红门.jpg" >"$work/log.txt" 2>&1 &
pid=$!
window=""
for _ in $(seq 100); do
  window=$(xdotool search --pid "$pid" --onlyvisible --name '岚影' 2>/dev/null | head -1 || true)
  [[ -n "$window" ]] && break
  sleep 0.1
done
[[ -n "$window" ]] || { echo "no window" >&2; cat "$work/log.txt" >&2; exit 1; }
xdotool windowmove "$window" 0 0 windowsize "$window" 1120 630
sleep 1.5

shoot() { # WINDOW NAME
  import -window "$1" "$work/shot.png"
  convert "$work/shot.png" -strip -dither None -colors 256 "PNG8:$out_dir/$2"
}
shoot "$window" main-window.png

# The toolbar's second button (the padlock) makes an album; its dialog is the second shot.
xdotool mousemove --window "$window" "${MAKE_ALBUM_X:-78}" "${MAKE_ALBUM_Y:-55}" click 1
dialog=""
for _ in $(seq 50); do
  dialog=$(xdotool search --pid "$pid" --onlyvisible --name '.' 2>/dev/null | grep -vx "$window" | head -1 || true)
  [[ -n "$dialog" ]] && break
  sleep 0.1
done
[[ -n "$dialog" ]] || { echo "no make-album dialog" >&2; exit 1; }
sleep 1
shoot "$dialog" make-album.png
ls -l "$out_dir"
