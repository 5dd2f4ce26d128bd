#pragma once
// The table of the audio devices plugin (lyalbum_audio, src/plugins/audio): Qt Multimedia's list
// of sound outputs. Qt Multimedia brings Qt Network and libpulse's codecs with it, which a start
// need not map; it is loaded when a song is first played. Change kStamp whenever the table changes.

namespace lyalbum::platform {

struct AudioDevicesPlugin {
    static constexpr char kFamily[] = "audio";
    static constexpr char kStamp[] = "lyalbum audio 1";

    bool (*hasAudioOutput)();
};

} // namespace lyalbum::platform
