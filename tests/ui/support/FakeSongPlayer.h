#pragma once
// A sound output the test steps by hand: it records what it was asked to play (a file, or bytes
// from memory), to seek and to set, and its position and mode move only when the test says so.

#include "core/player/SongPlayer.h"

#include <QByteArray>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace lyalbum::test {

class FakeSongPlayer final : public player::SongPlayer {
public:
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

    bool playFile(const QString& path) override {
        if (!QFileInfo::exists(path))
            return false;
        playedFiles << path;
        start();
        if (undecodable.contains(path))
            close();
        return true;
    }
    void playBytes(QByteArray bytes) override {
        playedBytes.push_back(std::move(bytes));
        start();
    }
    void pause() override {
        ++pauses;
        if (mode_ == player::SongMode::Playing)
            mode_ = player::SongMode::Paused;
    }
    void resume() override {
        ++resumes;
        if (mode_ == player::SongMode::Paused)
            mode_ = player::SongMode::Playing;
    }
    void stop() override {
        ++stops;
        if (mode_ != player::SongMode::NotReady)
            mode_ = player::SongMode::Stopped;
    }
    void close() override {
        ++closes;
        mode_ = player::SongMode::NotReady;
        position_ = length_ = 0;
    }
    void seek(qint64 ms) override {
        seeks.push_back(ms);
        position_ = std::clamp<qint64>(ms, 0, length_);
    }
    qint64 positionMs() const override { return position_; }
    qint64 lengthMs() const override { return length_; }
    player::SongMode mode() const override { return mode_; }
    void setVolume(int percent) override { volume_ = std::clamp(percent, 0, 100); }
    int volume() const override { return volume_; }

    // The song is heard ms further; at its end it has stopped by itself.
    void advance(qint64 ms) {
        if (mode_ != player::SongMode::Playing)
            return;
        position_ = std::min(position_ + ms, length_);
        if (position_ >= length_)
            mode_ = player::SongMode::Stopped;
    }
    void finish() { advance(length_); }
    // Every song handed over, files and songs from memory, in order of playing.
    int playCount() const { return static_cast<int>(playedFiles.size() + playedBytes.size()); }

private:
    void start() {
        mode_ = player::SongMode::Playing;
        position_ = 0;
        length_ = songLengthMs;
    }

    qint64 position_ = 0;
    qint64 length_ = 0;
    player::SongMode mode_ = player::SongMode::NotReady;
    int volume_ = 100;
};

} // namespace lyalbum::test
