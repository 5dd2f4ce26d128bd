#pragma once
// A SongPlayer through Qt Multimedia: a SongDecoder decodes on a worker thread straight into a
// QAudioSink (QMediaPlayer's GStreamer path hangs on PulseAudio and misjudges VBR lengths). The
// program's output where it is built without libpulse (Windows); elsewhere PulsePlayer wakes far
// less often. The position is what has been heard: the sound server's playing clock, never past
// the frames handed to it.

#include "core/player/SongPlayer.h"

#include <QThread>

#include <atomic>
#include <memory>

namespace lyalbum::ui {

class PlaybackWorker;

class SinkPlayer : public player::SongPlayer {
public:
    SinkPlayer();
    ~SinkPlayer() override;
    SinkPlayer(const SinkPlayer&) = delete;
    SinkPlayer& operator=(const SinkPlayer&) = delete;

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

    // What the sink was last seen to hold, in milliseconds (for measuring the position's error).
    qint64 queuedMs() const;
    // For the benchmarks: frames handed to the sound server since the song (or the last seek)
    // started, and the time the server reports as processed, from the song's start.
    qint64 framesWritten() const;
    qint64 processedMs() const;

private:
    QThread thread_;
    PlaybackWorker* worker_ = nullptr; // lives on thread_, deleted when it finishes
    std::atomic<int> volume_{100};
};

} // namespace lyalbum::ui
