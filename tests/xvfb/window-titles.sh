#!/bin/sh
# Runs window_titles on Xvfb. Skips (77) when Xvfb or xprop is not installed.
#   window-titles.sh PROGRAM
set -u
command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run is not installed"; exit 77; }
command -v xprop >/dev/null 2>&1 || { echo "xprop is not installed"; exit 77; }
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=xcb LANG=C.UTF-8
# The program keeps files under the XDG folders too: all of them inside the test's home.
export XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache"
xvfb-run -a -s "-screen 0 800x600x24" "$1"
