#!/bin/sh
# The desktop lyrics window on a real X server (Xvfb), photographed without and with a compositing
# manager (xcompmgr). Skips (77) when Xvfb is not installed.
#   desktop-lyrics-grab.sh PROGRAM OUTDIR
set -u
program=$1
out=$2
command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run is not installed"; exit 77; }
mkdir -p "$out"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=xcb LANG=C.UTF-8
# The program keeps files under the XDG folders too: all of them inside the test's home.
export XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache"
# shellcheck disable=SC2016 # expanded by the inner shell
xvfb-run -a -s "-screen 0 800x600x24 +extension Composite" sh -c '
    status=0
    "$1" mask "$2/desktop-lyrics-bare.png" || status=1
    if command -v xcompmgr >/dev/null 2>&1; then
        xcompmgr & manager=$!
        sleep 1
        "$1" translucent "$2/desktop-lyrics-composited.png" || status=1
        kill $manager
    else
        echo "xcompmgr is not installed: the composited case was not checked"
    fi
    exit $status' sh "$program" "$out"
