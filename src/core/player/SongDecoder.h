#pragma once
// A song decoded to 16-bit stereo PCM at one rate, whatever its format: mp3 by libmpg123, FLAC,
// Ogg Vorbis, Opus, M4A and WAV by FFmpeg. Each reads a file or bytes in memory (an album member
// is never written out to be played), knows the exact length once scanned, seeks to the sample,
// leaves out what the file marks as encoder delay and padding, and says plainly when it has ended.

#include "core/common/Result.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <stop_token>
#include <vector>

namespace lyalbum::player {

class SongDecoder {
public:
    static constexpr int kChannels = 2;
    static constexpr int kBytesPerFrame = kChannels * 2; // one sample of each channel, 16 bits

    // A run of mpeg frames of one rate, in a song whose rate changes inside it.
    struct RatePart {
        qint64 firstFrame = 0; // the part's first mpeg frame
        qint64 start = 0;      // its first sample, at the song's first rate
        int rate = 0;
        int samplesPerFrame = 0;
    };
    // What a scan found: the exact length, and where each part begins when the rate changes.
    struct ScanResult {
        qint64 frames = 0;
        std::vector<RatePart> parts;
    };

    SongDecoder() = default;
    virtual ~SongDecoder() = default;
    SongDecoder(const SongDecoder&) = delete;
    SongDecoder& operator=(const SongDecoder&) = delete;

    virtual int sampleRate() const = 0;
    // Frames of the whole song: exact after scan(), the header's count (or an estimate) before.
    virtual qint64 lengthFrames() const = 0;
    // Goes through the whole song once for its exact length; the decoding position stays where it
    // was. A stop requested meanwhile ends the scan at its next read, unscanned.
    virtual void scan(std::stop_token stop) = 0;
    virtual bool scanned() const = 0;
    virtual ScanResult scanResult() const = 0;
    // The result of another decoder's scan of the same song (scanning this one would hold up its
    // decoding).
    virtual void adopt(ScanResult scan) = 0;

    // Decodes up to maxBytes (whole frames) into out. Returns the bytes written; 0 once the song
    // has ended or decoding failed for good (ended() tells which is which, both are the end).
    virtual qint64 read(char* out, qint64 maxBytes) = 0;
    virtual bool ended() const = 0;
    virtual bool failed() const = 0;

    // The next frame read() gives. seekFrame clamps to 0 … length and returns where it landed.
    virtual qint64 frame() const = 0;
    virtual qint64 seekFrame(qint64 frame) = 0;

    static qint64 framesToMs(qint64 frames, int rate) { return rate > 0 ? frames * 1000 / rate : 0; }
    static qint64 msToFrames(qint64 ms, int rate) { return ms * rate / 1000; }
};

// The decoder a song needs, told by its first bytes (an mp3 is anything that is not one of the
// other formats). Damaged: not a song, or a file that cannot be read.
Result<std::unique_ptr<SongDecoder>> openSongFile(const QString& path);
Result<std::unique_ptr<SongDecoder>> openSongBytes(QByteArray bytes);

// The same through FFmpeg, whatever the first bytes say. FFmpeg lives in a plugin (AvPlugin.h),
// loaded at the first call; without it every song here is Damaged.
Result<std::unique_ptr<SongDecoder>> openAvFile(const QString& path);
Result<std::unique_ptr<SongDecoder>> openAvBytes(QByteArray bytes);

// True when the bytes begin as a FLAC, Ogg, WAV (RIFF or RF64) or MP4 file does (after its ID3v2
// tags, if any).
bool isNonMp3Song(QByteArrayView head);

} // namespace lyalbum::player
