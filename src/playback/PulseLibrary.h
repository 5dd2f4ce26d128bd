#pragma once
// libpulse, opened when the first song plays rather than linked: a start then maps neither it nor
// the dozen libraries it brings (libsndfile and its codecs, libsystemd, libgcrypt and more). The
// headers still give the types; only the functions come from the library.

#include <pulse/pulseaudio.h>

#include <QString>

namespace lyalbum::playback {

// The functions PulsePlayer calls, by their names without "pa_".
struct PulseLibrary {
    decltype(&::pa_bytes_to_usec) bytes_to_usec = nullptr;
    decltype(&::pa_context_connect) context_connect = nullptr;
    decltype(&::pa_context_disconnect) context_disconnect = nullptr;
    decltype(&::pa_context_get_state) context_get_state = nullptr;
    decltype(&::pa_context_new) context_new = nullptr;
    decltype(&::pa_context_rttime_new) context_rttime_new = nullptr;
    decltype(&::pa_context_set_sink_input_volume) context_set_sink_input_volume = nullptr;
    decltype(&::pa_context_set_state_callback) context_set_state_callback = nullptr;
    decltype(&::pa_context_unref) context_unref = nullptr;
    decltype(&::pa_cvolume_set) cvolume_set = nullptr;
    decltype(&::pa_frame_size) frame_size = nullptr;
    decltype(&::pa_operation_get_state) operation_get_state = nullptr;
    decltype(&::pa_operation_unref) operation_unref = nullptr;
    decltype(&::pa_rtclock_now) rtclock_now = nullptr;
    decltype(&::pa_stream_begin_write) stream_begin_write = nullptr;
    decltype(&::pa_stream_cancel_write) stream_cancel_write = nullptr;
    decltype(&::pa_stream_connect_playback) stream_connect_playback = nullptr;
    decltype(&::pa_stream_cork) stream_cork = nullptr;
    decltype(&::pa_stream_disconnect) stream_disconnect = nullptr;
    decltype(&::pa_stream_get_index) stream_get_index = nullptr;
    decltype(&::pa_stream_get_sample_spec) stream_get_sample_spec = nullptr;
    decltype(&::pa_stream_get_state) stream_get_state = nullptr;
    decltype(&::pa_stream_get_time) stream_get_time = nullptr;
    decltype(&::pa_stream_get_timing_info) stream_get_timing_info = nullptr;
    decltype(&::pa_stream_new) stream_new = nullptr;
    decltype(&::pa_stream_set_state_callback) stream_set_state_callback = nullptr;
    decltype(&::pa_stream_set_write_callback) stream_set_write_callback = nullptr;
    decltype(&::pa_stream_unref) stream_unref = nullptr;
    decltype(&::pa_stream_update_timing_info) stream_update_timing_info = nullptr;
    decltype(&::pa_stream_write) stream_write = nullptr;
    decltype(&::pa_sw_volume_from_linear) sw_volume_from_linear = nullptr;
    decltype(&::pa_threaded_mainloop_free) threaded_mainloop_free = nullptr;
    decltype(&::pa_threaded_mainloop_get_api) threaded_mainloop_get_api = nullptr;
    decltype(&::pa_threaded_mainloop_lock) threaded_mainloop_lock = nullptr;
    decltype(&::pa_threaded_mainloop_new) threaded_mainloop_new = nullptr;
    decltype(&::pa_threaded_mainloop_signal) threaded_mainloop_signal = nullptr;
    decltype(&::pa_threaded_mainloop_start) threaded_mainloop_start = nullptr;
    decltype(&::pa_threaded_mainloop_stop) threaded_mainloop_stop = nullptr;
    decltype(&::pa_threaded_mainloop_unlock) threaded_mainloop_unlock = nullptr;
    decltype(&::pa_threaded_mainloop_wait) threaded_mainloop_wait = nullptr;
    decltype(&::pa_usec_to_bytes) usec_to_bytes = nullptr;
};

// libpulse's functions, opened at the first call and kept; null when the library is missing or
// lacks one of them (why is written once to standard error).
const PulseLibrary* pulseLibrary();

} // namespace lyalbum::playback
