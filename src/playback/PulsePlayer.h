#pragma once
// The program's SongPlayer on Linux: a SongDecoder writes straight into a PulseAudio stream (also
// served by PipeWire's PulseAudio service) through libpulse. The stream keeps a large target
// buffer, so the song is decoded in batches of about a second and the player wakes about once a
// second; pause, seek and volume act on the server at once whatever the buffer. The position is
// what has been heard: the server's playing clock for the stream, past its latency, never past the
// frames handed to it. The end of a song and a sound server that goes away are seen on libpulse's
// thread and announced on the player's; while the server is gone the player looks for it once a
// second.

#include "SongPlayer.h"

#include <QTimer>

#include <atomic>
#include <memory>

namespace lyalbum::playback {

// The frames of `rate` a stretch of time holds, without overflow however long the stream lives
// (nanoseconds times 384 kHz leave 64 bits after 6.7 hours).
qint64 framesIn(qint64 nanoseconds, int rate);

class PulsePlayer : public SongPlayer {
    Q_OBJECT
public:
    explicit PulsePlayer(QObject* parent = nullptr);
    ~PulsePlayer() override;
    PulsePlayer(const PulsePlayer&) = delete;
    PulsePlayer& operator=(const PulsePlayer&) = delete;

    qint64 positionMs() const override;
    qint64 lengthMs() const override;
    SongMode mode() const override;
    void setVolume(int percent) override;
    int volume() const override;

    // For the benchmarks: frames handed to the sound server since the song (or the last seek)
    // started, and the heard time from a fresh timing report of the server alone.
    qint64 framesWritten() const;
    qint64 processedMs() const;

    struct Impl;

protected:
    void prepareToPlay() override;
    bool openFile(const QString& path) override;
    void openBytes(QByteArray bytes) override;
    void pauseSong() override;
    void resumeSong() override;
    void stopSong() override;
    void closeSong() override;
    void seekSong(qint64 ms) override;

private:
    // While the server is gone: once a second, connect again and go on from the frame heard.
    void lookForServer();
    // Runs work on the player's state under the mainloop's lock; nothing without a mainloop.
    template <class Work> void underLock(Work work);

    std::unique_ptr<Impl> d_;
    QTimer lookForServer_;
    std::atomic<bool> looking_{false};
    bool started_ = false; // libpulse was opened, or tried
};

} // namespace lyalbum::playback
