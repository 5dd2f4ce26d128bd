/*
 * start stops the previous scan, which raises the generation and clears the result, and then
 * records the current generation. It runs the scan on a jthread that holds the shared state by
 * shared_ptr. The thread stores a result only if the generation is unchanged and the length is
 * positive.
 */
#include "LengthScan.h"

#include <pthread.h>

namespace lyalbum::playback {

void LengthScan::start(Opener open) {
    stop();
    quint64 generation = 0;
    {
        std::lock_guard lock(shared_->mutex);
        generation = shared_->generation;
    }
    thread_ = std::jthread([shared = shared_, open = std::move(open), generation](std::stop_token stop) {
        // Names the thread as debuggers and system tools show it.
        pthread_setname_np(pthread_self(), "length scan");
        auto scanner = open();
        if (!scanner)
            return;
        scanner.value()->scan(stop);
        // A scan cut short by a stop request reports not scanned and stores nothing.
        if (!scanner.value()->scanned())
            return;
        std::lock_guard lock(shared->mutex);
        if (generation == shared->generation && scanner.value()->lengthFrames() > 0)
            shared->result = scanner.value()->scanResult();
    });
}

void LengthScan::stop() {
    // The scan returns at its next read once stop is requested; join waits for that.
    thread_.request_stop();
    if (thread_.joinable())
        thread_.join();
    std::lock_guard lock(shared_->mutex);
    ++shared_->generation;
    shared_->result.reset();
}

std::optional<player::SongDecoder::ScanResult> LengthScan::result() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->result;
}

} // namespace lyalbum::playback
