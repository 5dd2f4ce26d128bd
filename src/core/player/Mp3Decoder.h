#pragma once
// An mp3 decoded by libmpg123 to 16-bit stereo PCM at the rate of its first frame (a part at
// another rate further on is converted to it). It reads a file or bytes in memory (an album
// member is never written out to be played), knows the exact length once scanned, seeks to the
// sample and says plainly when the song has ended.

#include "core/common/Result.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <stop_token>

struct mpg123_handle_struct;

namespace lyalbum::player {

class Mp3Decoder {
public:
    static constexpr int kChannels = 2;
    static constexpr int kBytesPerFrame = kChannels * 2; // one sample of each channel, 16 bits

    // Damaged: not an mp3 (no frame found), or a file that cannot be read.
    static Result<std::unique_ptr<Mp3Decoder>> openFile(const QString& path);
    static Result<std::unique_ptr<Mp3Decoder>> openBytes(QByteArray bytes);
    ~Mp3Decoder();
    Mp3Decoder(const Mp3Decoder&) = delete;
    Mp3Decoder& operator=(const Mp3Decoder&) = delete;

    int sampleRate() const { return rate_; }
    // Frames of the whole song: exact after scan(), the header's count (or an estimate) before.
    qint64 lengthFrames() const;
    // Reads every frame header once for the exact length of a VBR file without a header.
    // The decoding position stays where it was. A stop requested meanwhile ends the scan at its
    // next read, unscanned.
    void scan(std::stop_token stop = {});
    bool scanned() const { return scanned_; }
    // The exact length found by another decoder's scan of the same song (scanning this one would
    // hold up its decoding).
    void setExactLength(qint64 frames) { exactLength_ = frames; }

    // Decodes up to maxBytes (whole frames) into out. Returns the bytes written; 0 once the song
    // has ended or decoding failed for good (ended() tells which is which, both are the end).
    qint64 read(char* out, qint64 maxBytes);
    bool ended() const { return ended_; }
    bool failed() const { return failed_; }

    // The next frame read() gives. seekFrame clamps to 0 … length and returns where it landed.
    qint64 frame() const;
    qint64 seekFrame(qint64 frame);

    static qint64 framesToMs(qint64 frames, int rate) { return rate > 0 ? frames * 1000 / rate : 0; }
    static qint64 msToFrames(qint64 ms, int rate) { return ms * rate / 1000; }

    struct Source;

private:
    Mp3Decoder(std::unique_ptr<Source> source);
    Result<void> open();

    std::unique_ptr<Source> source_;
    mpg123_handle_struct* handle_ = nullptr;
    int rate_ = 0;
    qint64 exactLength_ = 0;
    bool scanned_ = false;
    bool ended_ = false;
    bool failed_ = false;
};

} // namespace lyalbum::player
