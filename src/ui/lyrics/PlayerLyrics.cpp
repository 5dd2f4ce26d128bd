#include "PlayerLyrics.h"

#include "DesktopLyrics.h"
#include "LyricsController.h"

#include "core/lyrics/LyricsLookup.h"
#include "core/player/NowPlaying.h"

namespace lyalbum::ui {

PlayerLyrics::PlayerLyrics(const PlayerLyricsParts& parts, const tasks::TickerFactory& tickers,
                           QObject* parent)
    : QObject(parent), state_(parts.state), lyrics_(parts.lyrics), desktopLyrics_(parts.desktopLyrics),
      watcher_(tickers(kWatchIntervalMs)) {
    connect(&state_, &player::NowPlaying::heardLineChanged, &desktopLyrics_,
            [this](int, const QString& line) { desktopLyrics_.showLine(line); });
    connect(&lyrics_, &LyricsController::lyricsLoaded, &desktopLyrics_, &DesktopLyrics::lyricsFound);
    connect(&lyrics_, &LyricsController::lyricsMissing, &desktopLyrics_, &DesktopLyrics::lyricsMissing);
    connect(&lyrics_, &LyricsController::lyricsUntimed, &desktopLyrics_, &DesktopLyrics::lyricsUntimed);

    // The watcher looks only while a song plays: paused or stopped, nothing can change what it
    // finds, and the program sleeps.
    watcher_->onTick = [this] { watch(); };
}

PlayerLyrics::~PlayerLyrics() = default;

bool PlayerLyrics::lookUp(bool fromPlay) {
    const player::SongSource& song = state_.song();
    if (song.isAlbumMember())
        return lyrics_.lookUpAlbumLyrics(song.albumPath, song.ordinal, state_.title(), fromPlay,
                                         state_.albumSongBytes());
    return lyrics_.lookUpLyrics(song.path, state_.title(), fromPlay);
}

void PlayerLyrics::songStarted() {
    lookUp(true);
    watcher_->start();
}

void PlayerLyrics::songShown() {
    desktopLyrics_.window().setSongCaption(state_.songName());
    desktopLyrics_.prepareForSong(state_.title(), !lyrics_.lyrics().isEmpty());
}

void PlayerLyrics::songPaused() {
    lyrics_.pause();
    watcher_->stop();
}

void PlayerLyrics::songResumed() {
    lyrics_.resume();
    watcher_->start();
}

void PlayerLyrics::songSeeked(qint64 ms) {
    lyrics_.seekTo(ms);
}

void PlayerLyrics::songStopped() {
    watcher_->stop();
    lyrics_.stop();
    state_.setLyricsSearch(QString());
    // The appearance dialog stays open: only the user's confirm or cancel closes it.
    // Without a song there is no line to float: the window follows its mode as for a song
    // without lyrics.
    desktopLyrics_.songStopped();
    desktopLyrics_.applyMode(false);
}

void PlayerLyrics::ticked() {
    // The lookup is repeated while the song has none, for lyrics saved meanwhile.
    if (state_.musicPlaying() && lyrics_.lyrics().isEmpty())
        lookUp(false);
    desktopLyrics_.applyMode(!lyrics_.lyrics().isEmpty());
}

void PlayerLyrics::watch() {
    if (!state_.musicPlaying() || !state_.hasSong())
        return;
    const lyrics::WatchResult result =
        lyrics_.watch(lyrics::WatchedSong{state_.song().path, state_.tag()}, state_.title());
    state_.setLyricsSearch(result.searchTooltip);
    Q_EMIT watched();
}

} // namespace lyalbum::ui
