#!/usr/bin/env bash
# Start-up: the time from exec to the first paint of the main window, against a bare Qt window of
# the same size (bench/bare_window.cpp) measured in the same run, both under xvfb-run. Each
# program prints the wall-clock time of its first paint and ends (LYALBUM_EXIT_AFTER_FIRST_PAINT
# for lyalbum); the time before exec is taken from bash's $EPOCHREALTIME, so no extra process
# sits between the two clocks. Runs alternate between the two programs; the medians are compared.
# Then `lyalbum-cli --version` against `true`, exec to exit, alternated the same way, and the
# shared libraries each program maps at its start.
# Usage: bench/startup.sh [BUILD_DIR]   (default ./build; RUNS=n sets the number of runs, 21)
set -euo pipefail

build_dir=$(realpath "${1:-./build}")
app="$build_dir/src/app/lyalbum"
bare="$build_dir/bench/bare_window"
cli="$build_dir/src/cli/lyalbum-cli"
for program in "$app" "$bare" "$cli"; do
  [[ -x "$program" ]] || { echo "startup.sh: build it first ($program)" >&2; exit 1; }
done

# Without a display of our own, run again inside a virtual one.
if [[ -z "${LYALBUM_STARTUP_IN_XVFB:-}" ]]; then
  exec env LYALBUM_STARTUP_IN_XVFB=1 xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$build_dir"
fi

runs=${RUNS:-21}
# The program makes its folders and files under the documents folder: a home of its own.
home=$(mktemp -d)
bus_pid=""
trap 'rm -rf "$home"; [[ -n "$bus_pid" ]] && kill "$bus_pid"' EXIT
# A desktop always has a session bus (Qt's accessibility bridge connects to it at the first
# accessible name): without one, libdbus forks to look for a launcher, which no desktop pays.
if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]] && command -v dbus-daemon >/dev/null; then
  bus_info=$(dbus-daemon --config-file="$(dirname "$0")/../tests/support/private-bus.conf" --fork \
             --print-address=1 --print-pid=1)
  export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus_info")
  bus_pid=$(sed -n 2p <<<"$bus_info")
fi

# Microseconds from exec to the first paint of one run of a program.
first_paint_us() {
  local start out painted
  start=${EPOCHREALTIME/./}
  out=$(env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        XDG_CACHE_HOME="$home/.cache" LYALBUM_EXIT_AFTER_FIRST_PAINT=1 "$1" 2>/dev/null)
  painted=${out##*first-paint }
  echo $(( painted / 1000 - start ))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# One run of each first: font caches and the disk's cache are warm for both alike.
first_paint_us "$app" >/dev/null
first_paint_us "$bare" >/dev/null
app_times=() bare_times=()
for ((i = 0; i < runs; i++)); do
  app_times+=("$(first_paint_us "$app")")
  bare_times+=("$(first_paint_us "$bare")")
done
app_us=$(printf '%s\n' "${app_times[@]}" | median)
bare_us=$(printf '%s\n' "${bare_times[@]}" | median)
awk -v a="$app_us" -v b="$bare_us" -v n="$runs" 'BEGIN {
  printf "start-up to first paint (median of %d): lyalbum %.0f ms, bare Qt window %.0f ms, ratio %.2f (target ≤ 2)\n",
         n, a / 1000, b / 1000, a / b
}'

# Microseconds from exec to exit of one run of a command.
run_us() {
  local start end
  start=${EPOCHREALTIME/./}
  "$@" >/dev/null
  end=${EPOCHREALTIME/./}
  echo $(( end - start ))
}
true_program=$(type -P true)
cli_times=() true_times=()
for ((i = 0; i < runs * 5; i++)); do
  cli_times+=("$(run_us "$cli" --version)")
  true_times+=("$(run_us "$true_program")")
done
cli_us=$(printf '%s\n' "${cli_times[@]}" | median)
true_us=$(printf '%s\n' "${true_times[@]}" | median)
awk -v c="$cli_us" -v t="$true_us" -v n="$(( runs * 5 ))" 'BEGIN {
  printf "lyalbum-cli --version (median of %d): %.1f ms, true %.1f ms, ratio %.1f (target ≤ 5 ms)\n",
         n, c / 1000, t / 1000, c / t
}'

# Shared libraries mapped at the start (the plugins come later, with the first song or photo that
# needs one).
libraries() { ldd "$1" | grep -c '=>\|ld-linux'; }
echo "shared libraries at start: lyalbum $(libraries "$app"), bare Qt window $(libraries "$bare"), lyalbum-cli $(libraries "$cli")"
