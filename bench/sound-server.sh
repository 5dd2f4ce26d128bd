# Sourced by the benchmarks that play a song. start_sound_server DIR: the session's sound server
# when one answers, else a PulseAudio null sink of our own under DIR/pulse, whose process id is
# left in sound_server_started for the caller to stop at the end.
sound_server_started=""
start_sound_server() {
    pactl info >/dev/null 2>&1 && return 0
    export PULSE_RUNTIME_PATH="$1/pulse"
    mkdir -p "$PULSE_RUNTIME_PATH"
    pulseaudio --daemonize=yes --exit-idle-time=-1 -n --use-pid-file=yes \
        --load="module-null-sink sink_name=null" --load=module-native-protocol-unix
    sound_server_started=$(cat "$PULSE_RUNTIME_PATH/pid" 2>/dev/null || true)
    for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
}
