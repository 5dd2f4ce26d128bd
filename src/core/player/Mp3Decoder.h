#pragma once
// An mp3 decoded by libmpg123 to 16-bit stereo PCM at the rate of its first frame (a part at
// another rate further on is converted to it). It reads a file or bytes in memory (an album
// member is never written out to be played), knows the exact length once scanned, seeks to the
// sample and says plainly when the song has ended.

#include "SongDecoder.h"

struct mpg123_handle_struct;

namespace lyalbum::player {

class Mp3Decoder : public SongDecoder {
public:
    // Damaged: not an mp3 (no frame found), or a file that cannot be read.
    static Result<std::unique_ptr<Mp3Decoder>> openFile(const QString& path);
    static Result<std::unique_ptr<Mp3Decoder>> openBytes(QByteArray bytes);
    ~Mp3Decoder() override;

    int sampleRate() const override { return rate_; }
    qint64 lengthFrames() const override;
    // Reads every frame header once: the exact length of a VBR file without a header, and the
    // parts of a song whose rate changes.
    void scan(std::stop_token stop = {}) override;
    bool scanned() const override { return scanned_; }
    ScanResult scanResult() const override { return {lengthFrames(), parts_}; }
    void adopt(ScanResult scan) override;

    qint64 read(char* out, qint64 maxBytes) override;
    bool ended() const override { return ended_; }
    bool failed() const override { return failed_; }
    qint64 frame() const override;
    qint64 seekFrame(qint64 frame) override;

    struct Source;

private:
    using Part = RatePart;
    Mp3Decoder(std::unique_ptr<Source> source);
    Result<void> open();
    // Counts the frames of every rate on a second handle; true when the rate changes.
    bool mapParts(std::stop_token stop);
    // Where an mpeg frame of the part begins, at the first rate.
    qint64 partFrameStart(const Part& part, qint64 mpegFrame) const;
    qint64 seekInParts(qint64 target);

    std::unique_ptr<Source> source_;
    mpg123_handle_struct* handle_ = nullptr;
    int rate_ = 0;
    qint64 exactLength_ = 0;
    // libmpg123 times a song by the rate and frame size of the frame it is at, so past a change
    // of rate its length, seeks and position are wrong: those come from the parts instead.
    std::vector<Part> parts_;
    qint64 position_ = 0;
    bool ignoreInfoFrame_ = false; // its Xing, Info or VBRI header claims a length it cannot have
    bool scanned_ = false;
    bool ended_ = false;
    bool failed_ = false;
};

} // namespace lyalbum::player
