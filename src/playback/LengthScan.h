#pragma once
// The exact length of the song playing, found by a second decoder of the same song on a thread of
// its own: scanning a long VBR file must neither delay the start nor hold up a pause or a stop.
// One scan at a time: the scan of the song before is told to stop and waited for (it stops at its
// next read), so scans never pile up and none outlives the player.

#include "core/player/SongDecoder.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace lyalbum::playback {

class LengthScan {
public:
    using Opener = std::function<Result<std::unique_ptr<player::SongDecoder>>()>;

    LengthScan() = default;
    ~LengthScan() { stop(); }
    LengthScan(const LengthScan&) = delete;
    LengthScan& operator=(const LengthScan&) = delete;

    // Stops the scan before and scans the song that open() opens.
    void start(Opener open);
    // Stops the scan and forgets its result.
    void stop();
    std::optional<player::SongDecoder::ScanResult> result() const;

private:
    // Shared with the thread: a result for an earlier song is ignored by its generation.
    struct Shared {
        std::mutex mutex;
        quint64 generation = 0;
        std::optional<player::SongDecoder::ScanResult> result;
    };
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::jthread thread_;
};

} // namespace lyalbum::playback
