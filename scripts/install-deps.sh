#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need, and what
# `cpack -G DEB` runs (dpkg-shlibdeps from dpkg-dev, file).
# Idempotent: quiet and quick when everything is already there.
#   scripts/install-deps.sh [fuzz]      fuzz: also clang and its runtimes (scripts/fuzz.sh)
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev libqt6svg6 qt6-translations-l10n
  libqt6network6
  libsodium-dev libmpg123-dev libexif-dev libxcb1-dev zlib1g-dev
  libheif-dev libheif-examples qt6-image-formats-plugins
  libtag1-dev
  libavformat-dev libavcodec-dev libswresample-dev libswscale-dev libavutil-dev libpulse-dev mpg123
  libgtest-dev libgmock-dev
  fonts-wqy-microhei fonts-arphic-ukai
  xvfb xauth xcompmgr x11-utils pulseaudio lame ffmpeg
  imagemagick libvips-tools xdotool hyperfine time libimage-exiftool-perl feh
  desktop-file-utils appstream shared-mime-info
  dbus-daemon dbus-bin playerctl
  at-spi2-core python3-pyatspi gir1.2-atspi-2.0
  dpkg-dev file
)
# libFuzzer and the sanitizers' runtimes, only for the fuzz script: the default build needs no clang.
[[ "${1:-}" == "fuzz" ]] && packages+=(clang libclang-rt-14-dev)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
