#pragma once
// The table of the song decoders plugin (lyalbum_av, src/plugins/av): FFmpeg's FLAC, Ogg Vorbis,
// Opus, M4A and WAV decoders. Change kStamp whenever the table changes.

#include "SongDecoder.h"

#include <QIODevice>
#include <QString>

#include <memory>

namespace lyalbum::player {

struct AvPlugin {
    static constexpr char kFamily[] = "av";
    static constexpr char kStamp[] = "lyalbum av 1";

    // The song the device shows, open for reading (what FFmpeg may see of it: SongView.h). name is
    // told in a failure, empty for a song in memory.
    Result<std::unique_ptr<SongDecoder>> (*open)(std::unique_ptr<QIODevice> song, const QString& name);
};

} // namespace lyalbum::player
