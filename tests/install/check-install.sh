#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks it the way a desktop and its tools see it:
# the files in their places, the desktop entry and the AppStream metainfo valid, the MIME package
# accepted with its *.alb pattern, the icons at their sizes.
# Usage: check-install.sh BUILD_DIR SOURCE_DIR VERSION
set -uo pipefail
build=$1 source=$2 version=$3
id=org.lyalbum.lyalbum
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
usr=$work/usr
status=0
fail() { echo "FAIL: $*"; status=1; }

cmake --install "$build" --prefix "$usr" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }

for file in bin/lyalbum bin/lyalbum-cli share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
  share/mime/packages/$id.xml share/doc/lyalbum/myQue.html share/doc/lyalbum/copyright \
  share/man/man1/lyalbum-cli.1.gz; do
  [[ -s $usr/$file ]] || fail "$file is not installed"
done
"$usr/bin/lyalbum-cli" --help >/dev/null || fail "the installed lyalbum-cli does not run"

# The song decoders, HEIF, tags, the video writer, lyrics downloads and the list of sound outputs are
# plugins the installed programs find beside them and load on first use; the programs themselves
# link none of FFmpeg, libheif, TagLib, Qt Network and Qt Multimedia, nor libpulse, which the player
# opens with its first song.
for family in av heif tags video http audio; do
  [[ -n $(find "$usr/lib" -path "*/lyalbum/lyalbum_$family.so" -type f) ]] || fail "the $family plugin is not installed"
done
for program in lyalbum lyalbum-cli; do
  needed=$(readelf -d "$usr/bin/$program" | grep NEEDED)
  grep -Eq 'libav|libswresample|libswscale|libx264|libheif|libtag|libQt6Network|libQt6Multimedia|libpulse' <<<"$needed" && fail "$program links what its plugins hold: $needed"
done
ffmpeg -nostdin -loglevel error -f lavfi -i "sine=frequency=440:duration=0.5" -metadata title=晴天 "$work/song.flac" &&
  convert -size 64x48 xc:green "$work/photo.png" && heif-enc -q 50 -o "$work/photo.heic" "$work/photo.png" >/dev/null ||
  fail "could not make the song and the photo"
tags=$("$usr/bin/lyalbum-cli" tags "$work/song.flac" 2>&1)
[[ $tags == 晴天$'\t'*$'\t'5[0-9][0-9]$'\t'*  ]] || fail "the installed lyalbum-cli does not read a FLAC's tag and length: $tags"
"$usr/bin/lyalbum-cli" resize --max 16 -o "$work/resized" "$work/photo.heic" >/dev/null 2>&1 &&
  [[ -s $work/resized/photo.jpg ]] || fail "the installed lyalbum-cli does not read a HEIC photo"
"$usr/bin/lyalbum-cli" video --size 1280x720 --seconds-per-photo 2 -o "$work/photo.mp4" "$work/photo.png" \
  >/dev/null 2>&1 && [[ -s $work/photo.mp4 ]] || fail "the installed lyalbum-cli does not make a video"
gzip -t "$usr/share/man/man1/lyalbum-cli.1.gz" || fail "the manual page is not a gzip file"

for size in 16 24 32 48 64 128 256; do
  icon=$usr/share/icons/hicolor/${size}x${size}/apps/$id.png
  [[ "$(identify -format '%m %wx%h' "$icon" 2>&1)" == "PNG ${size}x${size}" ]] || fail "$icon is not a ${size}px PNG"
done

# The validator says nothing: no error, no warning, no hint.
entry=$usr/share/applications/$id.desktop
entry_report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $entry_report"
[[ -z $entry_report ]] || fail "desktop-file-validate: $entry_report"
grep -qx "Exec=lyalbum %F" "$entry" || fail "the desktop entry does not run lyalbum %F"
# Docks match the window (X11 class "lyalbum") to its entry.
grep -qx "StartupWMClass=lyalbum" "$entry" || fail "the desktop entry has no StartupWMClass=lyalbum"
grep -qx "StartupNotify=true" "$entry" || fail "the desktop entry has no StartupNotify=true"
# "Open With" for albums, photos and songs; the metainfo provides every type the entry opens.
entry_types=$(sed -n 's/^MimeType=//p' "$entry" | tr ';' '\n' | sed '/^$/d')
for type in application/x-lyalbum-album image/jpeg audio/mpeg; do
  grep -qx "$type" <<<"$entry_types" || fail "the desktop entry does not open $type"
done
for type in $entry_types; do
  grep -q "<mediatype>$type</mediatype>" "$usr/share/metainfo/$id.metainfo.xml" ||
    fail "the metainfo does not provide $type"
done

appstreamcli validate --no-net "$usr/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
# The metainfo, its desktop entry and its icons read together, as a software centre does.
appstreamcli validate-tree --no-net "$usr" || fail "appstreamcli validate-tree"
grep -q "<release version=\"$version\"" "$usr/share/metainfo/$id.metainfo.xml" ||
  fail "the metainfo has no release $version"
for shot in $(grep -o '/screenshots/[^<]*' "$usr/share/metainfo/$id.metainfo.xml"); do
  [[ -s "$source/resources/desktop$shot" ]] || fail "the metainfo names $shot, which is not in resources/desktop"
done

# The MIME package is accepted and maps *.alb to the album type.
mime_report=$(XDG_DATA_DIRS=$usr/share update-mime-database "$usr/share/mime" 2>&1) || fail "update-mime-database: $mime_report"
[[ -z $mime_report ]] && echo "update-mime-database: accepted" || fail "update-mime-database: $mime_report"
grep -q ":application/x-lyalbum-album:\*\.alb$" "$usr/share/mime/globs2" || fail "*.alb is not mapped to the album type"

[[ $status -eq 0 ]] && echo "the installed files are complete and valid"
exit $status
