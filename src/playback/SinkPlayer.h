#pragma once
// A SongPlayer through Qt Multimedia: a SongDecoder decodes on a worker thread straight into a
// QAudioSink (QMediaPlayer's GStreamer path hangs on PulseAudio and misjudges VBR lengths). The
// program's output where it is built without libpulse (Windows); elsewhere PulsePlayer wakes far
// less often. The position is what has been heard: the sound server's playing clock, never past
// the frames handed to it. The end of a song is seen on the worker and announced on the player's
// thread.

#include "SongPlayer.h"

#include <QThread>

#include <atomic>
#include <memory>

namespace lyalbum::playback {

class PlaybackWorker;

class SinkPlayer : public SongPlayer {
    Q_OBJECT
public:
    explicit SinkPlayer(QObject* parent = nullptr);
    ~SinkPlayer() override;
    SinkPlayer(const SinkPlayer&) = delete;
    SinkPlayer& operator=(const SinkPlayer&) = delete;

    qint64 positionMs() const override;
    qint64 lengthMs() const override;
    SongMode mode() const override;
    void setVolume(int percent) override;
    int volume() const override;

    // What the sink was last seen to hold, in milliseconds (for measuring the position's error).
    qint64 queuedMs() const;
    // For the benchmarks: frames handed to the sound server since the song (or the last seek)
    // started, and the time the server reports as processed, from the song's start.
    qint64 framesWritten() const;
    qint64 processedMs() const;

protected:
    bool openFile(const QString& path) override;
    void openBytes(QByteArray bytes) override;
    void pauseSong() override;
    void resumeSong() override;
    void stopSong() override;
    void closeSong() override;
    void seekSong(qint64 ms) override;

private:
    QThread thread_;
    PlaybackWorker* worker_ = nullptr; // lives on thread_, deleted when it finishes
    std::atomic<int> volume_{100};
};

} // namespace lyalbum::playback
