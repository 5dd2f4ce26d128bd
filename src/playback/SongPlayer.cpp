/*
 * Runs the player's commands in order, either on a CommandLane or at once on the caller's thread,
 * and delivers what outputs announce to this object's thread. Each command carries a generation: a
 * new song, seek, stop or close bumps it, while pause and resume reuse the current one. A running
 * command records its generation in carriedOut_, and announce emits only if that generation is
 * still the newest, so news from superseded commands is dropped.
 */
#include "SongPlayer.h"

#include "CommandLane.h"

namespace lyalbum::playback {

// NotReady leaves the switch and gets the empty string.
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

SongPlayer::SongPlayer(QObject* parent, CommandThread commands) : QObject(parent) {
    if (commands == CommandThread::Own)
        lane_ = std::make_unique<CommandLane>();
}

SongPlayer::~SongPlayer() {
    finishCommands();
}

void SongPlayer::finishCommands() {
    if (lane_)
        lane_->finish();
}

void SongPlayer::waitForCommands() {
    if (lane_)
        lane_->waitUntilIdle();
}

void SongPlayer::onCommandThread(std::function<void()> work) {
    if (lane_)
        lane_->post(std::move(work));
    else
        work();
}

void SongPlayer::command(bool newGeneration, std::function<void(quint64 generation)> work) {
    // Example: at generation 4 a seek takes 5 and a later pause also runs as 5, so the pause's
    // announcement survives unless another new-generation command follows.
    const quint64 generation = newGeneration ? ++generation_ : generation_.load();
    onCommandThread([this, generation, work = std::move(work)] {
        // Set before the work runs, so announceEnded and the server announcements made during or
        // after it are tied to this command.
        carriedOut_ = generation;
        work(generation);
    });
}

void SongPlayer::playFile(const QString& path) {
    prepareToPlay();
    command(true, [this, path](quint64 generation) {
        if (!openFile(path))
            announce(generation, [this] { Q_EMIT failed(SongFailure::Missing); });
        else
            announceStart(generation);
    });
}

void SongPlayer::playBytes(QByteArray bytes) {
    prepareToPlay();
    command(true, [this, bytes = std::move(bytes)](quint64 generation) mutable {
        openBytes(std::move(bytes));
        announceStart(generation);
    });
}

void SongPlayer::announceStart(quint64 generation) {
    // Checked after opening: an open that leaves the output not ready is a failure to play.
    if (mode() == SongMode::NotReady)
        announce(generation, [this] { Q_EMIT failed(SongFailure::NotPlayable); });
    else
        announce(generation, [this] { Q_EMIT started(); });
}

void SongPlayer::pause() {
    command(false, [this](quint64 generation) {
        // A pause on a song that was not playing announces nothing.
        const bool wasPlaying = mode() == SongMode::Playing;
        pauseSong();
        if (wasPlaying && mode() == SongMode::Paused)
            announce(generation, [this] { Q_EMIT paused(); });
    });
}

void SongPlayer::resume() {
    command(false, [this](quint64 generation) {
        const bool wasPaused = mode() == SongMode::Paused;
        resumeSong();
        if (wasPaused && mode() == SongMode::Playing)
            announce(generation, [this] { Q_EMIT resumed(); });
    });
}

void SongPlayer::stop() {
    command(true, [this](quint64) { stopSong(); });
}

void SongPlayer::close() {
    command(true, [this](quint64) { closeSong(); });
}

void SongPlayer::seek(qint64 ms) {
    command(true, [this, ms](quint64) { seekSong(ms); });
}

void SongPlayer::announce(quint64 generation, std::function<void()> emitIt) {
    if (!lane_) {
        if (generation == generation_)
            emitIt();
        return;
    }
    // The check runs when the queued call executes, so a command given meanwhile still makes it
    // stale.
    QMetaObject::invokeMethod(
        this,
        [this, generation, emitIt = std::move(emitIt)] {
            if (generation == generation_)
                emitIt();
        },
        Qt::QueuedConnection);
}

} // namespace lyalbum::playback
