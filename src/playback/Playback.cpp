#include "Playback.h"

#include "CommandLane.h"
#include "core/album/AlbumCrypto.h"
#include "core/album/AlbumReader.h"
#include "core/album/Keyring.h"
#include "core/names/SongNames.h"
#include "core/player/NowPlaying.h"
#include "core/player/PanelMath.h"
#include "core/player/PlayOrder.h"
#include "core/player/Playlist.h"
#include "core/player/VolumeSetting.h"
#include "core/shell/AppContext.h"
#include "core/workset/WorkingSet.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>

namespace lyalbum::playback {

namespace {

using player::Transport;

constexpr int kTimer2Interval = 500;

} // namespace

SongRead readSongForPlaying(const SongReading& reading) {
    SongRead read;
    const player::SongSource& song = reading.source;
    if (!song.isAlbumMember()) {
        // Only a regular file is a song: a named pipe would wait for a writer for good.
        if (reading.readTag && QFileInfo(song.path).isFile())
            read.tag = player::readSongTag(song.path);
        return read;
    }
    // Albums are not held open: the bytes are read again when they are not at hand.
    if (!QFileInfo::exists(song.albumPath)) {
        read.failure = QStringLiteral("找不到它所在的相册文件");
    } else if (const Result<QByteArray> bytes =
                   album::readMember(song.albumPath, song.ordinal, reading.key.get())) {
        read.albumBytes = bytes.value();
    } else {
        read.failure = QStringLiteral("相册中的这首歌读不出来");
    }
    // A member that cannot be read still has the tag its name gives.
    if (reading.readTag)
        read.tag = player::readSongBytes(read.albumBytes, reading.memberName).tag;
    return read;
}

Playback::Playback(const PlaybackParts& parts, const tasks::TickerFactory& makeTicker, QObject* parent)
    : QObject(parent), set_(parts.set), context_(parts.context), output_(parts.output), state_(parts.state),
      hasSoundOutput_(parts.hasSoundOutput) {
    timer2_ = makeTicker(kTimer2Interval);
    timer2_->onTick = [this] { tick(); };
    if (!output_.answersAtOnce())
        songReads_ = std::make_unique<CommandLane>();

    connect(&output_, &SongPlayer::started, this, &Playback::outputStarted);
    connect(&output_, &SongPlayer::failed, this, &Playback::outputFailed);
    connect(&output_, &SongPlayer::ended, this, &Playback::outputEnded);
    connect(&output_, &SongPlayer::serverLost, this, &Playback::outputLost);
    connect(&output_, &SongPlayer::serverBack, this, &Playback::outputBack);

    // The working set keeps the current song's number through moves and removals; the state and
    // the name's count follow it.
    connect(&set_, &workset::WorkingSet::itemMoved, this, [this] {
        state_.setRow(set_.currentSongRow());
        if (state_.musicPlaying())
            refreshSongCount();
    });
    // The song taken out of the working set stops.
    connect(&set_, &workset::WorkingSet::lastItemRemoved, this, [this] {
        const bool songGone = state_.row() != 0 && set_.currentSongRow() == 0;
        if (songGone && (state_.musicPlaying() || state_.transport() != Transport::Stopped || reading_))
            stop();
        state_.setRow(set_.currentSongRow());
    });
    connect(&set_, &workset::WorkingSet::cleared, this, [this] { state_.setRow(set_.currentSongRow()); });
}

Playback::~Playback() {
    // A read under way finishes before this goes; its answer is dropped.
    if (songReads_)
        songReads_->finish();
}

void Playback::restoreSettings() {
    // The volume is the program's own and survives restarts.
    const int volume = player::storedVolume(context_.settings());
    output_.setVolume(volume);
    Q_EMIT volumeChanged(volume);
    state_.setTransport(Transport::Stopped);
    state_.setSingleLoop(false);
    refreshRandomMode();
}

void Playback::refreshRandomMode() {
    state_.setRandomMode(player::isRandomMode(context_.settings()));
}

// --- The transport -----------------------------------------------------------------------------------

void Playback::playPause(int selectedRow) {
    if (!hasSoundOutput_()) {
        Q_EMIT noSoundOutput();
        return;
    }
    if (!state_.hasSong())
        return;
    switch (state_.transport()) {
    case Transport::Playing:
        output_.pause();
        state_.setTransport(Transport::Paused);
        Q_EMIT songPaused();
        showSongOn(false);
        break;
    case Transport::Paused:
        output_.resume();
        state_.setTransport(Transport::Playing);
        Q_EMIT songResumed();
        showSongOn(false);
        break;
    case Transport::Stopped:
        if (selectedRow + 1 == state_.row()) {
            if (!reading_) // else it is on its way
                startCurrentSong();
        } else {
            openRow(selectedRow);
        }
        break;
    }
}

void Playback::togglePlaying(int selectedRow) {
    if (state_.transport() != Transport::Stopped || !state_.hasSong()) {
        playPause(selectedRow);
        return;
    }
    const auto isSong = [this](int row) {
        return row >= 0 && row < set_.count() && set_.kind(row + 1) == workset::ItemKind::Music;
    };
    int row = selectedRow;
    if (!isSong(row))
        row = set_.currentSongRow() - 1; // 0 once it left the list
    for (int r = 0; !isSong(row) && r < set_.count(); ++r) {
        if (isSong(r))
            row = r;
    }
    if (isSong(row))
        playPause(row);
}

void Playback::play(int selectedRow) {
    if (state_.transport() != Transport::Playing)
        togglePlaying(selectedRow);
}

void Playback::pause() {
    if (state_.transport() == Transport::Playing)
        playPause(state_.row() - 1);
}

void Playback::stop() {
    ++readGeneration_;
    reading_ = false;
    output_.stop();
    state_.setMusicPlaying(false);
    state_.setTransport(Transport::Stopped);
    timer2_->stop();
    state_.setTimes(0, state_.lengthMs());
    Q_EMIT songStopped();
}

void Playback::previous() {
    step(false);
}

void Playback::next() {
    step(true);
}

void Playback::step(bool forward) {
    const QStringList rows = set_.rowTexts();
    int row = -1;
    if (state_.randomMode()) {
        row = player::randomNextSongRow(rows, state_.row() - 1, *QRandomGenerator::global());
    } else {
        const int r = state_.row() - 1;
        row = forward ? player::nextSongRow(rows, r) : player::previousSongRow(rows, r);
    }
    if (row >= 0)
        playRow(row);
    Q_EMIT stepped();
}

void Playback::openRow(int row) {
    const int n = row + 1;
    if (n >= 1 && n <= set_.count() && set_.kind(n) == workset::ItemKind::Music)
        playRow(row);
    else
        Q_EMIT openItemRequested(row); // another kind of row opens as itself
}

void Playback::playRow(int row) {
    const int n = row + 1;
    if (n < 1 || n > set_.count() || set_.kind(n) != workset::ItemKind::Music)
        return;
    if (!hasSoundOutput_()) {
        Q_EMIT noSoundOutput();
        return;
    }
    if (state_.musicPlaying() || state_.transport() != Transport::Stopped)
        stop();
    player::SongSource source;
    QString memberName;
    if (set_.isAlbumMember(n)) {
        const std::optional<workset::AlbumReference> reference = set_.albumReference(n);
        if (!reference)
            return;
        // The name a played member always had: it is shown as the member's name, and nothing of
        // that name is ever written.
        source.path =
            names::albumSongPath(context_.folders().settings(), set_.itemName(n), context_.runStamp());
        source.albumPath = reference->albumPath;
        source.ordinal = reference->ordinal;
        memberName = set_.itemName(n);
    } else {
        source.path = set_.filePath(n);
    }
    // Until the output tells them, the song has no times: not the length of the one before; its
    // tag follows once it is read.
    state_.setTimes(0, 0);
    state_.setSong(source, {});
    set_.setCurrentSongRow(n);
    state_.setRow(n);
    readThenPlay(readingOf(source, memberName));
}

SongReading Playback::readingOf(const player::SongSource& source, const QString& memberName) const {
    SongReading reading;
    reading.source = source;
    reading.memberName = memberName;
    if (source.isAlbumMember()) {
        if (const album::AlbumKey* key = context_.keyring().key(source.albumPath))
            reading.key = std::make_shared<const album::AlbumKey>(key->clone());
    }
    return reading;
}

// Hands the current song to the output, which answers started or failed.
void Playback::startCurrentSong() {
    const player::SongSource& song = state_.song();
    if (!song.isAlbumMember()) {
        output_.playFile(song.path);
        return;
    }
    if (!state_.albumSongBytes().isEmpty()) {
        output_.playBytes(state_.albumSongBytes());
        return;
    }
    SongReading reading = readingOf(song, {});
    reading.readTag = false; // it has its tag
    readThenPlay(std::move(reading));
}

void Playback::readThenPlay(SongReading reading) {
    const quint64 generation = ++readGeneration_;
    reading_ = true;
    if (!songReads_) {
        playRead(reading, readSongForPlaying(reading));
        return;
    }
    songReads_->post([this, generation, reading = std::move(reading)] {
        SongRead read = readSongForPlaying(reading);
        QMetaObject::invokeMethod(
            this,
            [this, generation, reading, read = std::move(read)]() mutable {
                if (generation == readGeneration_)
                    playRead(reading, std::move(read));
            },
            Qt::QueuedConnection);
    });
}

void Playback::playRead(const SongReading& reading, SongRead read) {
    reading_ = false;
    if (reading.readTag)
        state_.setSong(reading.source, read.tag);
    if (!read.failure.isEmpty()) {
        songFailed(read.failure);
        return;
    }
    if (!reading.source.isAlbumMember()) {
        output_.playFile(reading.source.path);
        return;
    }
    state_.setAlbumSongBytes(std::move(read.albumBytes));
    output_.playBytes(state_.albumSongBytes());
}

void Playback::outputStarted() {
    failedInARow_ = 0;
    serverLost_ = false;
    state_.setMusicPlaying(true);
    state_.setSongName(songNameCaption());
    Q_EMIT songStarted();
    state_.setTransport(Transport::Playing);
    showSongOn(true);
}

void Playback::outputFailed(SongFailure why) {
    songFailed(why == SongFailure::Missing ? QStringLiteral("找不到这个文件")
                                           : QStringLiteral("不是能播放的歌曲文件，或文件已损坏"));
}

void Playback::songFailed(const QString& reason) {
    // The player stays consistently stopped, says why, and goes on as at the end of a track at the
    // next tick, until every song of the list failed once.
    state_.setMusicPlaying(false);
    state_.setTransport(Transport::Stopped);
    state_.setSongName(songNameCaption()); // the song that failed, not the one before
    pendingNotice_ =
        QStringLiteral("  ") + QFileInfo(state_.song().path).fileName() + QStringLiteral("：") + reason;
    if (!autoAdvancing_)
        tellFailure();
    int songs = 0;
    for (int n = 1; n <= set_.count(); ++n)
        songs += set_.kind(n) == workset::ItemKind::Music;
    advanceAfterFailure_ = ++failedInARow_ < songs;
    if (advanceAfterFailure_) {
        timer2_->start();
    } else {
        failedInARow_ = 0;
        timer2_->stop();
    }
}

void Playback::tellFailure() {
    if (pendingNotice_.isEmpty())
        return;
    Q_EMIT songCouldNotPlay(std::exchange(pendingNotice_, QString()));
}

void Playback::showSongOn(bool startedNow) {
    state_.setSongName(songNameCaption());
    readTimes();
    Q_EMIT songShown(startedNow);
    if (!serverLost_)
        timer2_->start();
}

// The song played to its last sample: the next one, or the same again in single loop.
void Playback::outputEnded() {
    if (!state_.musicPlaying() || state_.transport() != Transport::Playing)
        return;
    readTimes();
    autoAdvancing_ = true;
    stop();
    if (state_.singleLoop())
        startCurrentSong(); // the song that just ended, whatever row is selected
    else
        next();
    Q_EMIT trackEnded();
    autoAdvancing_ = false;
    tellFailure();
}

// Without its server the song waits where it was heard: the clock rests until the server is back.
void Playback::outputLost() {
    serverLost_ = true;
    if (state_.musicPlaying())
        timer2_->stop();
}

void Playback::outputBack() {
    serverLost_ = false;
    if (!state_.musicPlaying())
        return;
    readTimes();
    timer2_->start();
}

void Playback::tick() {
    if (advanceAfterFailure_) {
        advanceAfterFailure_ = false;
        autoAdvancing_ = true;
        step(true); // a song that cannot be played is not looped
        autoAdvancing_ = false;
        tellFailure();
        return;
    }
    if (!state_.musicPlaying())
        return;
    readTimes();
    Q_EMIT ticked();
}

void Playback::readTimes() {
    state_.setTimes(output_.positionMs(), output_.lengthMs());
}

void Playback::startNewSongs(int firstNewRow) {
    const int count = set_.count();
    if (count <= firstNewRow)
        return;
    const QStringList rows = set_.rowTexts();
    int row = -1;
    if (state_.randomMode()) {
        row = player::randomSongRow(rows, firstNewRow, count - 1, *QRandomGenerator::global());
    } else {
        for (int r = firstNewRow; r < count && row < 0; ++r) {
            if (player::isSongRow(rows[r]))
                row = r;
        }
    }
    if (row >= 0)
        playRow(row);
    refreshSongCount();
}

void Playback::refreshSongCount() {
    if (state_.songName().isEmpty())
        return;
    state_.setSongName(player::songNameCaption(set_.currentSongRow(), set_.count(), state_.song().path,
                                               context_.runStamp()));
}

QString Playback::songNameCaption() const {
    return player::songNameCaption(state_.row(), set_.count(), state_.song().path, context_.runStamp());
}

void Playback::seek(qint64 ms) {
    if (!state_.musicPlaying())
        return;
    output_.seek(ms);
    state_.setTimes(ms, state_.lengthMs());
    Q_EMIT songSeeked(ms);
}

qint64 Playback::positionMs() const {
    return state_.musicPlaying() ? output_.positionMs() : 0;
}

// --- Volume and modes ------------------------------------------------------------------------------

int Playback::outputVolume() const {
    return output_.volume();
}

void Playback::chooseVolume(int percent) {
    percent = std::clamp(percent, 0, 100);
    output_.setVolume(percent);
    player::storeVolume(context_.settings(), percent);
    Q_EMIT volumeChanged(output_.volume());
}

void Playback::setOutputVolume(int percent) {
    output_.setVolume(percent);
    Q_EMIT volumeChanged(output_.volume());
}

void Playback::toggleRandom() {
    const bool random = !state_.randomMode();
    player::setRandomMode(context_.settings(), random);
    state_.setRandomMode(random);
}

void Playback::toggleLoop() {
    state_.setSingleLoop(!state_.singleLoop());
}

// --- Clearing, renaming, what an item is ---------------------------------------------------------------

void Playback::clear() {
    state_.setSingleLoop(false);
    set_.setCurrentSongRow(0);
    output_.close();
    state_.clearSong();
    stop();
}

void Playback::followRenamedSong(const QString& oldPath, const QString& newPath) {
    if (!state_.hasSong() || state_.song().path != oldPath)
        return;
    player::SongSource source = state_.song();
    source.path = newPath;
    state_.setSong(source, source.isAlbumMember() ? state_.tag() : player::readSongTag(newPath));
    state_.setSongName(songNameCaption());
}

void Playback::saveOneKeyPlaylist() {
    player::savePlaylist(set_, player::oneKeyPlaylistPath(context_.folders().settings()));
}

std::optional<player::SongDetails> Playback::songOfItem(int n, unsigned parts) const {
    if (n < 1 || n > set_.count())
        return player::SongDetails{};
    const bool current = n == set_.currentSongRow() && state_.hasSong();
    player::SongDetails song;
    if (current && parts == player::TagOnly) {
        song.tag = state_.tag();
    } else if (!set_.isAlbumMember(n)) {
        song = player::readSong(set_.filePath(n), parts);
    } else if (current && !state_.albumSongBytes().isEmpty()) {
        song = player::readSongBytes(state_.albumSongBytes(), set_.itemName(n), parts);
    } else {
        return std::nullopt;
    }
    // The song playing keeps the tag it was started with, as the player's title shows it.
    if (current)
        song.tag = state_.tag();
    return song;
}

} // namespace lyalbum::playback
