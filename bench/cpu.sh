#!/usr/bin/env bash
# CPU while a song plays: the program (its window, the song double-clicked) against a
# reference player of the same 3-minute song on the same sound server, one after the other, three
# rounds alternating which goes first. Each is measured for SECONDS (60) after a warm-up (5 s), from
# the scheduler's count of each thread's time on a CPU (/proc/PID/task/*/schedstat), with the sound
# server's CPU over the same window and the wake-ups (voluntary context switches of all threads)
# per second, and those of the main thread alone (for the program: the window's thread).
# References: mpg123 -o pulse (the default), paplay of the song decoded to WAV (a bare libpulse
# client), ffplay -nodisp; REFS chooses them, the first is the base of the ratios. OUTPUTS lists the
# program's ways of playing: "program" (its own output), "lyrics" (the same with lyrics followed
# on the page and in the desktop window; both are the default) and "qt" (Qt Multimedia's output).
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
refs=${REFS:-"mpg123"}
outputs=${OUTPUTS:-"program lyrics"}
[[ -x "$program" ]] || { echo "cpu.sh: build it first ($program)" >&2; exit 1; }
for tool in lame ffmpeg pactl $refs; do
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
source "$bench_dir/sound-server.sh"
start_sound_server "$work"
child=""
cleanup() {
    [[ -n "$child" ]] && kill "$child" 2>/dev/null || true
    [[ -n "$sound_server_started" ]] && kill "$sound_server_started" 2>/dev/null || true
}
trap cleanup EXIT
server=""
if [[ -n "${PULSE_RUNTIME_PATH:-}" && -s "$PULSE_RUNTIME_PATH/pid" ]]; then
    server=$(cat "$PULSE_RUNTIME_PATH/pid")
fi
[[ -z "$server" ]] && server=$(pgrep -u "$(id -u)" -x pulseaudio | head -1 || true)
[[ -z "$server" ]] && server=$(pgrep -u "$(id -u)" -x pipewire-pulse | head -1 || true)

# CPU time of each thread of a process in nanoseconds ("TID NS" lines), from the scheduler's own
# count (/proc/PID/task/*/schedstat): the 10 ms ticks of /proc/PID/stat are too coarse for a
# process that uses a few milliseconds a second. Where schedstat is missing, the process's ticks.
ticks=$(getconf CLK_TCK)
thread_ns() {
    local task
    if [[ -r "/proc/$1/schedstat" ]]; then
        for task in /proc/"$1"/task/*; do
            [[ -r "$task/schedstat" ]] && echo "${task##*/} $(cut -d' ' -f1 "$task/schedstat" 2>/dev/null || echo 0)"
        done
    else
        awk -v t="$ticks" -v p="$1" '{ sub(/^.*\) /, ""); printf "%s %d\n", p, ($12 + $13) * 1e9 / t }' "/proc/$1/stat" 2>/dev/null
    fi
}
# Nanoseconds used between two thread_ns snapshots: a thread that came meanwhile counts whole, one
# that ended counts nothing (its last moments are lost, which is little for a pool's idle thread).
used_ns() {
    awk 'NR == FNR { before[$1] = $2; next } { sum += $2 - (($1 in before) ? before[$1] : 0) }
         END { printf "%.0f", sum }' <(echo "$1") <(echo "$2")
}
# Voluntary context switches of all its threads: how often they went to sleep (and woke).
wakeups() {
    local total=0 n
    for status in /proc/"$1"/task/*/status; do
        n=$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$status" 2>/dev/null || echo 0)
        total=$((total + ${n:-0}))
    done
    echo "$total"
}
# Those of the main thread alone.
main_wakeups() {
    awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$1/task/$1/status" 2>/dev/null || echo 0
}

start_player() {
    case "$1" in
    program) QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$program" play "$song" $((seconds + warmup + 30)) >/dev/null 2>&1 & ;;
    qt) QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$program" play "$song" $((seconds + warmup + 30)) qt >/dev/null 2>&1 & ;;
    lyrics) QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$program" play "$song" $((seconds + warmup + 30)) lyrics >/dev/null 2>&1 & ;;
    paplay) paplay "$wav" & ;;
    ffplay) ffplay -nodisp -autoexit -loglevel quiet "$song" </dev/null & ;;
    mpg123) mpg123 -q -o pulse "$song" & ;;
    *) echo "cpu.sh: unknown player $1" >&2; exit 1 ;;
    esac
    child=$!
}

declare -A cpu_sum server_sum wake_sum main_sum
measure() {
    local who=$1
    start_player "$who"
    sleep "$warmup"
    local c0 s0 w0 m0 c1 s1 w1 m1
    c0=$(thread_ns "$child"); w0=$(wakeups "$child"); m0=$(main_wakeups "$child"); s0=""
    [[ -n "$server" ]] && s0=$(thread_ns "$server")
    sleep "$seconds"
    c1=$(thread_ns "$child"); w1=$(wakeups "$child"); m1=$(main_wakeups "$child"); s1=""
    [[ -n "$server" ]] && s1=$(thread_ns "$server")
    kill "$child" 2>/dev/null || true
    wait "$child" 2>/dev/null || true
    child=""
    local cpu srv wps mps
    cpu=$(awk -v d="$(used_ns "$c0" "$c1")" -v s="$seconds" 'BEGIN { printf "%.3f", d / 1e9 / s * 100 }')
    srv=$(awk -v d="$(used_ns "$s0" "$s1")" -v s="$seconds" 'BEGIN { printf "%.3f", d / 1e9 / s * 100 }')
    wps=$(awk -v d=$((w1 - w0)) -v s="$seconds" 'BEGIN { printf "%.1f", d / s }')
    mps=$(awk -v d=$((m1 - m0)) -v s="$seconds" 'BEGIN { printf "%.1f", d / s }')
    printf "  %-8s cpu %6s %%  server %6s %%  wake-ups %6s /s (main thread %5s /s)\n" "$who" "$cpu" "$srv" "$wps" "$mps"
    cpu_sum[$who]=$(awk -v a="${cpu_sum[$who]:-0}" -v b="$cpu" 'BEGIN { print a + b }')
    server_sum[$who]=$(awk -v a="${server_sum[$who]:-0}" -v b="$srv" 'BEGIN { print a + b }')
    wake_sum[$who]=$(awk -v a="${wake_sum[$who]:-0}" -v b="$wps" 'BEGIN { print a + b }')
    main_sum[$who]=$(awk -v a="${main_sum[$who]:-0}" -v b="$mps" 'BEGIN { print a + b }')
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
    mps=$(awk -v s="${main_sum[$who]}" -v n="$rounds" 'BEGIN { printf "%.1f", s / n }')
    ratio=$(awk -v a="${cpu_sum[$who]}" -v b="${cpu_sum[$first_ref]}" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')
    printf "  %-8s cpu %6s %%  server %6s %%  wake-ups %6s /s (main thread %5s /s)  cpu/%s %s\n" "$who" "$mean" \
        "$srv" "$wps" "$mps" "$first_ref" "$ratio"
done

[[ -x "$decode" ]] && "$decode" "$song" 7
