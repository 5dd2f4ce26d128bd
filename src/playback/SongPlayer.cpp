#include "SongPlayer.h"

namespace lyalbum::playback {

QString songModeText(SongMode mode) {
    switch (mode) {
    case SongMode::Playing:
        return QStringLiteral("playing");
    case SongMode::Paused:
        return QStringLiteral("paused");
    case SongMode::Stopped:
        return QStringLiteral("stopped");
    case SongMode::NotReady:
        break;
    }
    return {};
}

bool SongPlayer::playFile(const QString& path) {
    ++generation_;
    if (!openFile(path)) {
        Q_EMIT failed(SongFailure::Missing);
        return false;
    }
    return announceStart();
}

bool SongPlayer::playBytes(QByteArray bytes) {
    ++generation_;
    openBytes(std::move(bytes));
    return announceStart();
}

bool SongPlayer::announceStart() {
    if (mode() == SongMode::NotReady) {
        Q_EMIT failed(SongFailure::NotPlayable);
        return false;
    }
    Q_EMIT started();
    return true;
}

void SongPlayer::pause() {
    const bool wasPlaying = mode() == SongMode::Playing;
    pauseSong();
    if (wasPlaying && mode() == SongMode::Paused)
        Q_EMIT paused();
}

void SongPlayer::resume() {
    const bool wasPaused = mode() == SongMode::Paused;
    resumeSong();
    if (wasPaused && mode() == SongMode::Playing)
        Q_EMIT resumed();
}

void SongPlayer::stop() {
    ++generation_;
    stopSong();
}

void SongPlayer::close() {
    ++generation_;
    closeSong();
}

void SongPlayer::seek(qint64 ms) {
    ++generation_;
    seekSong(ms);
}

void SongPlayer::announce(void (SongPlayer::*signal)()) {
    const quint64 generation = generation_;
    QMetaObject::invokeMethod(
        this,
        [this, signal, generation] {
            if (generation == generation_)
                Q_EMIT(this->*signal)();
        },
        Qt::QueuedConnection);
}

} // namespace lyalbum::playback
