#pragma once
// The program's SongPlayer on Linux: a SongDecoder writes straight into a PulseAudio stream (also
// served by PipeWire's PulseAudio service) through libpulse. The stream keeps a large target
// buffer, so the song is decoded in batches of about a second and the player wakes about once a
// second; pause, seek and volume act on the server at once whatever the buffer. The position is
// what has been heard: the server's playing clock for the stream, past its latency, never past the
// frames handed to it.

#include "core/player/SongPlayer.h"

#include <memory>

namespace lyalbum::ui {

class PulsePlayer : public player::SongPlayer {
public:
    PulsePlayer();
    ~PulsePlayer() override;
    PulsePlayer(const PulsePlayer&) = delete;
    PulsePlayer& operator=(const PulsePlayer&) = delete;

    bool playFile(const QString& path) override;
    void playBytes(QByteArray bytes) override;
    void pause() override;
    void resume() override;
    void stop() override;
    void close() override;
    void seek(qint64 ms) override;
    qint64 positionMs() const override;
    qint64 lengthMs() const override;
    player::SongMode mode() const override;
    void setVolume(int percent) override;
    int volume() const override;

    // For the benchmarks: frames handed to the sound server since the song (or the last seek)
    // started, and the heard time from a fresh timing report of the server alone.
    qint64 framesWritten() const;
    qint64 processedMs() const;

    struct Impl;

private:
    std::unique_ptr<Impl> d_;
};

} // namespace lyalbum::ui
