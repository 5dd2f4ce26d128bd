#!/usr/bin/env bash
# CPU while a song plays: the program (its window, no lyrics, the song double-clicked) against a
# reference player of the same 3-minute song on the same sound server, one after the other, three
# rounds alternating which goes first. Each is measured for SECONDS (60) after a warm-up (5 s), from
# /proc/PID/stat (user + system, all threads), with the sound server's CPU over the same window and
# the wake-ups (voluntary context switches of all threads) per second.
# References: paplay of the song decoded to WAV (a bare libpulse client, as mpg123 -o pulse is),
# ffplay -nodisp; set REFS to choose, e.g. REFS="paplay mpg123" where mpg123 is installed. OUTPUTS
# lists the program's outputs measured: "program" (the build's own) and "qt" (Qt Multimedia's).
# Also decodes the song whole by libmpg123 and by FFmpeg (song_decode_bench).
# Usage: bench/cpu.sh [BUILD_DIR]   (SECONDS=n, ROUNDS=n, WARMUP=n, REFS, OUTPUTS)
set -euo pipefail

build_dir=$(realpath "${1:-./build}")
bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work="$bench_dir/out/cpu"
program="$build_dir/bench/player_bench"
decode="$build_dir/bench/song_decode_bench"
seconds=${SECONDS_PLAYING:-${SECONDS_MEASURED:-60}}
rounds=${ROUNDS:-3}
warmup=${WARMUP:-5}
refs=${REFS:-"paplay ffplay"}
outputs=${OUTPUTS:-"program qt"}
[[ -x "$program" ]] || { echo "cpu.sh: build it first ($program)" >&2; exit 1; }
for tool in lame ffmpeg pactl; do
    command -v "$tool" >/dev/null || { echo "cpu.sh: $tool not found (scripts/install-deps.sh)" >&2; exit 1; }
done

mkdir -p "$work"
song="$work/song-3min.mp3"
wav="$work/song-3min.wav"
if [[ ! -s "$song" ]]; then
    echo "making a 3-minute VBR song in $work ..." >&2
    # A chord that moves every half second over soft noise, so VBR varies.
    ffmpeg -nostdin -y -loglevel error -f lavfi \
        -i "aevalsrc=0.25*sin(2*PI*220*pow(2\,mod(floor(2*t)*5\,12)/12)*t)+0.1*(random(0)-0.5)|0.2*sin(2*PI*330*t)+0.1*(random(1)-0.5):s=44100:d=180" \
        -ac 2 "$work/tone.wav"
    lame --quiet -V 2 "$work/tone.wav" "$song.tmp" && mv "$song.tmp" "$song"
    rm -f "$work/tone.wav"
fi
[[ -s "$wav" ]] || ffmpeg -nostdin -y -loglevel error -i "$song" "$wav"

# A sound server: the session's, else a null sink of our own (stopped at the end by its pid).
started=""
if ! pactl info >/dev/null 2>&1; then
    export PULSE_RUNTIME_PATH="$work/pulse"
    mkdir -p "$PULSE_RUNTIME_PATH"
    pulseaudio --daemonize=yes --exit-idle-time=-1 -n --use-pid-file=yes \
        --load="module-null-sink sink_name=null" --load=module-native-protocol-unix
    started=$(cat "$PULSE_RUNTIME_PATH/pid" 2>/dev/null || true)
    for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
fi
child=""
cleanup() {
    [[ -n "$child" ]] && kill "$child" 2>/dev/null || true
    [[ -n "$started" ]] && kill "$started" 2>/dev/null || true
}
trap cleanup EXIT
server=""
if [[ -n "${PULSE_RUNTIME_PATH:-}" && -s "$PULSE_RUNTIME_PATH/pid" ]]; then
    server=$(cat "$PULSE_RUNTIME_PATH/pid")
fi
[[ -z "$server" ]] && server=$(pgrep -u "$(id -u)" -x pulseaudio | head -1 || true)
[[ -z "$server" ]] && server=$(pgrep -u "$(id -u)" -x pipewire-pulse | head -1 || true)

ticks=$(getconf CLK_TCK)
# CPU ticks (user + system) of a process, all its threads.
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
# Voluntary context switches of all its threads: how often they went to sleep (and woke).
wakeups() {
    local total=0 n
    for status in /proc/"$1"/task/*/status; do
        n=$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$status" 2>/dev/null || echo 0)
        total=$((total + ${n:-0}))
    done
    echo "$total"
}

start_player() {
    case "$1" in
    program) QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$program" play "$song" $((seconds + warmup + 30)) >/dev/null 2>&1 & ;;
    qt) QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$program" play "$song" $((seconds + warmup + 30)) qt >/dev/null 2>&1 & ;;
    paplay) paplay "$wav" & ;;
    ffplay) ffplay -nodisp -autoexit -loglevel quiet "$song" </dev/null & ;;
    mpg123) mpg123 -q -o pulse "$song" & ;;
    *) echo "cpu.sh: unknown player $1" >&2; exit 1 ;;
    esac
    child=$!
}

declare -A cpu_sum server_sum wake_sum
measure() {
    local who=$1
    start_player "$who"
    sleep "$warmup"
    local c0 s0 w0 c1 s1 w1
    c0=$(cpu_ticks "$child"); w0=$(wakeups "$child"); s0=0
    [[ -n "$server" ]] && s0=$(cpu_ticks "$server")
    sleep "$seconds"
    c1=$(cpu_ticks "$child"); w1=$(wakeups "$child"); s1=0
    [[ -n "$server" ]] && s1=$(cpu_ticks "$server")
    kill "$child" 2>/dev/null || true
    wait "$child" 2>/dev/null || true
    child=""
    local cpu srv wps
    cpu=$(awk -v d=$((c1 - c0)) -v t="$ticks" -v s="$seconds" 'BEGIN { printf "%.3f", d / t / s * 100 }')
    srv=$(awk -v d=$((s1 - s0)) -v t="$ticks" -v s="$seconds" 'BEGIN { printf "%.3f", d / t / s * 100 }')
    wps=$(awk -v d=$((w1 - w0)) -v s="$seconds" 'BEGIN { printf "%.1f", d / s }')
    printf "  %-8s cpu %6s %%  server %6s %%  wake-ups %6s /s\n" "$who" "$cpu" "$srv" "$wps"
    cpu_sum[$who]=$(awk -v a="${cpu_sum[$who]:-0}" -v b="$cpu" 'BEGIN { print a + b }')
    server_sum[$who]=$(awk -v a="${server_sum[$who]:-0}" -v b="$srv" 'BEGIN { print a + b }')
    wake_sum[$who]=$(awk -v a="${wake_sum[$who]:-0}" -v b="$wps" 'BEGIN { print a + b }')
}

players=($outputs $refs)
echo "song: $(du -h "$song" | cut -f1) VBR mp3, 3 minutes; ${seconds} s measured after ${warmup} s, ${rounds} rounds; server pid ${server:-unknown}"
for round in $(seq "$rounds"); do
    echo "round $round"
    order=("${players[@]}")
    if (( round % 2 == 0 )); then
        order=()
        for ((i = ${#players[@]} - 1; i >= 0; i--)); do order+=("${players[$i]}"); done
    fi
    for who in "${order[@]}"; do measure "$who"; done
done

echo "mean over $rounds rounds (% of one core):"
first_ref=${refs%% *}
for who in "${players[@]}"; do
    mean=$(awk -v s="${cpu_sum[$who]}" -v n="$rounds" 'BEGIN { printf "%.3f", s / n }')
    srv=$(awk -v s="${server_sum[$who]}" -v n="$rounds" 'BEGIN { printf "%.3f", s / n }')
    wps=$(awk -v s="${wake_sum[$who]}" -v n="$rounds" 'BEGIN { printf "%.1f", s / n }')
    ratio=$(awk -v a="${cpu_sum[$who]}" -v b="${cpu_sum[$first_ref]}" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')
    printf "  %-8s cpu %6s %%  server %6s %%  wake-ups %6s /s  cpu/%s %s\n" "$who" "$mean" "$srv" "$wps" "$first_ref" "$ratio"
done

[[ -x "$decode" ]] && "$decode" "$song" 7
