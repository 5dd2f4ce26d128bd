#!/bin/sh
# The window and the dialogs with the fonts made larger and the screen scale left at 1 (font DPI
# 144, Qt's scaling off), on Xvfb: the offscreen platform has no font DPI of its own.
# Skips (77) when Xvfb is not installed.
#   larger-fonts.sh TEST_UI_SCALED
set -u
command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run is not installed"; exit 77; }
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=xcb LANG=C.UTF-8 QT_FONT_DPI=144 \
    QT_ENABLE_HIGHDPI_SCALING=0
# The program keeps files under the XDG folders too: all of them inside the test's home.
export XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache"
xvfb-run -a -s "-screen 0 1280x900x24" "$1" --gtest_filter='*TextsWhole*'
