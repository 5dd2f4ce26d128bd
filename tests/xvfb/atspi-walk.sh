#!/bin/bash
# Starts the program on Xvfb with its own session bus and accessibility bus, and walks it with an
# AT-SPI client (atspi_walk.py). Everything started here is stopped by its process id at the end.
# Skips (77) when Xvfb, dbus-daemon, at-spi-bus-launcher, ImageMagick or pyatspi is missing.
#   atspi-walk.sh PROGRAM
set -u
program=$1
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3
launcher=""
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
    [[ -x "$candidate" ]] && launcher=$candidate && break
done
command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb is not installed"; exit 77; }
command -v dbus-daemon >/dev/null 2>&1 || { echo "dbus-daemon is not installed"; exit 77; }
command -v convert >/dev/null 2>&1 || { echo "ImageMagick is not installed"; exit 77; }
[[ -n "$launcher" ]] || { echo "at-spi-bus-launcher is not installed"; exit 77; }
"$python" -c "import pyatspi" 2>/dev/null || { echo "pyatspi is not installed"; exit 77; }

work=$(mktemp -d)
pids=()
stop_all() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null; done
    sleep 0.2
    rm -rf "$work"
}
trap stop_all EXIT
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" LANG=C.UTF-8 QT_QPA_PLATFORM=xcb
# The program keeps files under the XDG folders too: all of them inside the test's home.
export XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset AT_SPI_BUS_ADDRESS

bus=$(dbus-daemon --config-file="$here/../support/private-bus.conf" --fork --print-address=1 --print-pid=1) ||
    { echo "no session bus"; exit 77; }
export DBUS_SESSION_BUS_ADDRESS
DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus")
pids+=("$(sed -n 2p <<<"$bus")")

Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do [[ -s "$work/display" ]] && break; sleep 0.1; done
[[ -s "$work/display" ]] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(cat "$work/display")"

"$launcher" --launch-immediately --a11y=1 >/dev/null 2>&1 &
pids+=($!)
sleep 0.5

convert -size 320x240 plasma:fractal "$work/photo.jpg"
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" "$work/photo.jpg" >"$work/program.log" 2>&1 &
pids+=($!)

"$python" "$here/atspi_walk.py" lyalbum
status=$?
[[ $status -eq 0 ]] || { echo "--- program's output"; cat "$work/program.log"; }
exit $status
