#pragma once
// FLAC, Ogg Vorbis, Opus, M4A and WAV (and whatever else FFmpeg reads) decoded by FFmpeg at the
// stream's own rate. Positions count from the first sample the file means to be heard: the
// encoder delay it marks (Opus pre-skip, an M4A edit list or iTunSMPB) is left out, and so is the
// padding at its end.

#include "core/player/SongDecoder.h"

#include <QIODevice>

namespace lyalbum::player {

class AvDecoder : public SongDecoder {
public:
    // The song the device shows (through its view, see SongView.h), open for reading; name is told
    // in a failure.
    static Result<std::unique_ptr<AvDecoder>> open(std::unique_ptr<QIODevice> song, const QString& name);
    ~AvDecoder() override;

    int sampleRate() const override;
    qint64 lengthFrames() const override;
    // Decodes the whole song once on this decoder: the container's length is not always exact.
    void scan(std::stop_token stop = {}) override;
    bool scanned() const override;
    ScanResult scanResult() const override { return {lengthFrames(), {}}; }
    void adopt(ScanResult scan) override;

    qint64 read(char* out, qint64 maxBytes) override;
    bool ended() const override;
    bool failed() const override;
    qint64 frame() const override;
    qint64 seekFrame(qint64 frame) override;

    struct State;

private:
    explicit AvDecoder(std::unique_ptr<State> state);
    // Decodes the next frame of the stream into the pending samples; false at the end.
    bool decodeFrame();
    // Opens the song again from its first byte; false when that fails (the decoder is then unusable).
    bool restart();
    // Converts the decoded frame into the pending samples; false for a frame that is damage (a rate
    // far from the stream's, more sound than one frame can hold) or when converting failed.
    bool convert();

    std::unique_ptr<State> s_;
};

} // namespace lyalbum::player
