#!/usr/bin/env bash
# The player's figures in the program's own window and sound output: CPU while a song plays
# (30 s, from /proc/self/stat), the heard position against the sound server's processed time, and
# a double-click on a song row to the first sample handed to the server for a 10 MB VBR file.
# Usage: bench/player.sh [BUILD_DIR]   (default ./build; SECONDS_PLAYING=n for the CPU window, 30)
# The songs are made once by lame from generated sound and kept in bench/out/ (git-ignored). With
# no sound server answering, a PulseAudio daemon with a null sink is started for the run.
set -euo pipefail

build_dir=$(realpath "${1:-./build}")
bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work="$bench_dir/out/player"
program="$build_dir/bench/player_bench"
[[ -x "$program" ]] || { echo "player.sh: build it first ($program)" >&2; exit 1; }
command -v lame >/dev/null || { echo "player.sh: lame not found (scripts/install-deps.sh)" >&2; exit 1; }

mkdir -p "$work"
big="$work/vbr-10mb.mp3"
if [[ ! -s "$big" ]]; then
    echo "making a 10 MB VBR song in $work ..." >&2
    # Music-like sound: a chord that moves every half second over soft noise, so VBR varies.
    python3 - "$work/song.wav" <<'PY'
import math, random, struct, sys, wave
rate, seconds = 44100, 540
random.seed(7)
with wave.open(sys.argv[1], "wb") as out:
    out.setnchannels(2); out.setsampwidth(2); out.setframerate(rate)
    frames = bytearray()
    for i in range(rate * seconds):
        t = i / rate
        step = int(t * 2)
        base = 220 * 2 ** ((step * 5 % 12) / 12)
        v = 0.25 * math.sin(2 * math.pi * base * t) + 0.15 * math.sin(2 * math.pi * base * 1.5 * t)
        v += 0.2 * (random.random() - 0.5) * (1 + math.sin(t))
        s = max(-32767, min(32767, int(v * 32767)))
        frames += struct.pack("<hh", s, -s)
    out.writeframes(bytes(frames))
PY
    lame --quiet -V 0 "$work/song.wav" "$big.tmp" && mv "$big.tmp" "$big"
    rm -f "$work/song.wav"
fi
echo "song: $(du -h "$big" | cut -f1) VBR"

# A sound server: the session's, else a null sink of our own (stopped at the end by its pid).
source "$bench_dir/sound-server.sh"
start_sound_server "$work"
trap '[[ -n "$sound_server_started" ]] && kill "$sound_server_started" 2>/dev/null || true' EXIT

export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
"$program" start "$big" 15
"$program" position "$big"
"$program" cpu "$big" "${SECONDS_PLAYING:-30}"
