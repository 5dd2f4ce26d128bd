#!/usr/bin/env bash
# Lyrics following a song: CPU share and the lag from a line's time to its mark, against the same
# process idling (bench/lyrics_bench.cpp). The clock stands in for the player's heard position.
# Usage: bench/lyrics.sh [BUILD_DIR]   (default ./build; DURATION seconds, default 30; WIRED=1: the
# song plays in the main window, its player and all its timers)
set -euo pipefail

cd "$(dirname "$0")/.."
build_dir=$(realpath "${1:-./build}")
bench="$build_dir/bench/lyrics_bench"
[[ -x "$bench" ]] || { echo "lyrics.sh: build it first ($bench)" >&2; exit 1; }

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=offscreen \
    "$bench" "${DURATION:-30}" ${WIRED:+wired} 2> >(grep -v 'does not support' >&2)
