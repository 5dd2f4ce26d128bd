#pragma once
// A sound output the test steps by hand: it records what it was asked to play (a file, or bytes
// from memory), to seek and to set, and its position and mode move only when the test says so.
// What happens by itself (the end of a song, the sound server gone and back) it announces at once,
// when the test makes it happen.

#include "playback/SongPlayer.h"

#include <QByteArray>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace lyalbum::test {

class FakeSongPlayer final : public playback::SongPlayer {
public:
    FakeSongPlayer() : SongPlayer(nullptr, playback::CommandThread::Caller) {}

    // The length every song played from now on has.
    qint64 songLengthMs = 225'000;

    QStringList playedFiles;
    std::vector<QByteArray> playedBytes;
    std::vector<qint64> seeks;
    int pauses = 0;
    int resumes = 0;
    int stops = 0;
    int closes = 0;
    // Files whose bytes do not decode: handed over, they leave the player not ready.
    QStringList undecodable;

    qint64 positionMs() const override { return position_; }
    qint64 lengthMs() const override { return length_; }
    playback::SongMode mode() const override { return mode_; }
    void setVolume(int percent) override { volume_ = std::clamp(percent, 0, 100); }
    int volume() const override { return volume_; }

    // The song is heard ms further; at its end it has stopped by itself, and says so.
    void advance(qint64 ms) {
        if (mode_ != playback::SongMode::Playing || serverGone_)
            return;
        position_ = std::min(position_ + ms, length_);
        if (position_ >= length_) {
            mode_ = playback::SongMode::Stopped;
            Q_EMIT ended();
        }
    }
    void finish() { advance(length_); }
    // The sound server goes away (the song waits where it is, in its mode) and comes back.
    void loseServer() {
        serverGone_ = true;
        Q_EMIT serverLost();
    }
    void bringServerBack() {
        serverGone_ = false;
        Q_EMIT serverBack();
    }
    // Every song handed over, files and songs from memory, in order of playing.
    int playCount() const { return static_cast<int>(playedFiles.size() + playedBytes.size()); }

protected:
    bool openFile(const QString& path) override {
        if (!QFileInfo::exists(path))
            return false;
        playedFiles << path;
        start();
        if (undecodable.contains(path))
            closeSong();
        return true;
    }
    void openBytes(QByteArray bytes) override {
        playedBytes.push_back(std::move(bytes));
        start();
    }
    void pauseSong() override {
        ++pauses;
        if (mode_ == playback::SongMode::Playing)
            mode_ = playback::SongMode::Paused;
    }
    void resumeSong() override {
        ++resumes;
        if (mode_ == playback::SongMode::Paused)
            mode_ = playback::SongMode::Playing;
    }
    void stopSong() override {
        ++stops;
        if (mode_ != playback::SongMode::NotReady)
            mode_ = playback::SongMode::Stopped;
    }
    void closeSong() override {
        ++closes;
        mode_ = playback::SongMode::NotReady;
        position_ = length_ = 0;
    }
    void seekSong(qint64 ms) override {
        seeks.push_back(ms);
        position_ = std::clamp<qint64>(ms, 0, length_);
    }

private:
    void start() {
        mode_ = playback::SongMode::Playing;
        position_ = 0;
        length_ = songLengthMs;
    }

    qint64 position_ = 0;
    qint64 length_ = 0;
    playback::SongMode mode_ = playback::SongMode::NotReady;
    int volume_ = 100;
    bool serverGone_ = false;
};

} // namespace lyalbum::test
