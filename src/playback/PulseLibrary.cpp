/*
 * Opens libpulse at run time and fills a PulseLibrary table with each function PulsePlayer calls.
 * open() loads the library, resolves every name and writes each missing one to standard error. A
 * table with any gap is thrown away as a whole. pulseLibrary() runs open() once per process
 * through a function-local static and hands out the table only when it was filled, so callers test
 * one pointer instead of each function.
 */
#include "PulseLibrary.h"

#include <QLibrary>

#include <cstdio>

namespace lyalbum::playback {
namespace {

// Returns a default PulseLibrary, every pointer null, on any failure.
PulseLibrary open() {
    PulseLibrary library;
    // The soname of libpulse's stable interface: the unversioned name is only in its -dev package.
    QLibrary pulse(QStringLiteral("pulse"), 0);
    // A library that will not load prints Qt's reason and yields the empty table, so
    // pulseLibrary() returns null.
    if (!pulse.load()) {
        std::fprintf(stderr, "lyalbum: %s\n", qPrintable(pulse.errorString()));
        return {};
    }
    // Stays true only while every name resolves.
    bool complete = true;
    // Resolving goes on after a missing name, so one run reports every absent function rather than
    // only the first. The cast takes the member's own pointer type, so each field keeps the
    // signature the header declares.
    const auto load = [&pulse, &complete](auto& function, const char* name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(pulse.resolve(name));
        if (!function) {
            std::fprintf(stderr, "lyalbum: libpulse has no %s\n", name);
            complete = false;
        }
    };
    load(library.bytes_to_usec, "pa_bytes_to_usec");
    load(library.context_connect, "pa_context_connect");
    load(library.context_disconnect, "pa_context_disconnect");
    load(library.context_get_state, "pa_context_get_state");
    load(library.context_new, "pa_context_new");
    load(library.context_rttime_new, "pa_context_rttime_new");
    load(library.context_set_sink_input_volume, "pa_context_set_sink_input_volume");
    load(library.context_set_state_callback, "pa_context_set_state_callback");
    load(library.context_unref, "pa_context_unref");
    load(library.cvolume_set, "pa_cvolume_set");
    load(library.frame_size, "pa_frame_size");
    load(library.operation_get_state, "pa_operation_get_state");
    load(library.operation_unref, "pa_operation_unref");
    load(library.rtclock_now, "pa_rtclock_now");
    load(library.stream_begin_write, "pa_stream_begin_write");
    load(library.stream_cancel_write, "pa_stream_cancel_write");
    load(library.stream_connect_playback, "pa_stream_connect_playback");
    load(library.stream_cork, "pa_stream_cork");
    load(library.stream_disconnect, "pa_stream_disconnect");
    load(library.stream_get_index, "pa_stream_get_index");
    load(library.stream_get_sample_spec, "pa_stream_get_sample_spec");
    load(library.stream_get_state, "pa_stream_get_state");
    load(library.stream_get_time, "pa_stream_get_time");
    load(library.stream_get_timing_info, "pa_stream_get_timing_info");
    load(library.stream_new, "pa_stream_new");
    load(library.stream_set_state_callback, "pa_stream_set_state_callback");
    load(library.stream_set_write_callback, "pa_stream_set_write_callback");
    load(library.stream_unref, "pa_stream_unref");
    load(library.stream_update_timing_info, "pa_stream_update_timing_info");
    load(library.stream_write, "pa_stream_write");
    load(library.sw_volume_from_linear, "pa_sw_volume_from_linear");
    load(library.threaded_mainloop_free, "pa_threaded_mainloop_free");
    load(library.threaded_mainloop_get_api, "pa_threaded_mainloop_get_api");
    load(library.threaded_mainloop_lock, "pa_threaded_mainloop_lock");
    load(library.threaded_mainloop_new, "pa_threaded_mainloop_new");
    load(library.threaded_mainloop_signal, "pa_threaded_mainloop_signal");
    load(library.threaded_mainloop_start, "pa_threaded_mainloop_start");
    load(library.threaded_mainloop_stop, "pa_threaded_mainloop_stop");
    load(library.threaded_mainloop_unlock, "pa_threaded_mainloop_unlock");
    load(library.threaded_mainloop_wait, "pa_threaded_mainloop_wait");
    load(library.usec_to_bytes, "pa_usec_to_bytes");
    // A partial table is dropped whole: no caller ever sees some functions set and others null.
    return complete ? library : PulseLibrary{};
}

} // namespace

const PulseLibrary* pulseLibrary() {
    // Loaded once for the process; the library stays (its threads may still run).
    static const PulseLibrary library = open();
    // One field stands for the whole table because open() fills either all of them or none.
    return library.threaded_mainloop_new ? &library : nullptr;
}

} // namespace lyalbum::playback
