#include "PlayerLyrics.h"

#include "DesktopLyrics.h"
#include "LyricsController.h"
#include "LyricsPage.h"

#include "core/lyrics/LyricsLookup.h"
#include "ui/player/PlayerPanel.h"
#include "ui/viewer/PictureArea.h"

namespace lyalbum::ui {

PlayerLyrics::PlayerLyrics(const PlayerLyricsParts& parts, const TickerFactory& tickers, QObject* parent)
    : QObject(parent), panel_(parts.panel), area_(parts.area), player_(parts.player), lyrics_(parts.lyrics),
      desktopLyrics_(parts.desktopLyrics), watcher_(tickers(kWatchIntervalMs)) {
    connect(&player_, &Player::songStarted, this, &PlayerLyrics::songStarted);
    connect(&player_, &Player::songShown, this, &PlayerLyrics::songShown);
    connect(&player_, &Player::songPaused, this, [this] {
        panel_.setLyricsBadgeShown(true);
        lyrics_.pause();
    });
    connect(&player_, &Player::songResumed, this, [this] {
        panel_.setLyricsBadgeShown(true);
        lyrics_.resume();
    });
    connect(&player_, &Player::songStopped, this, &PlayerLyrics::songStopped);
    connect(&player_, &Player::songSeeked, &lyrics_, &LyricsController::seekTo);
    connect(&player_, &Player::ticked, this, [this] {
        repeatLookup();
        desktopLyrics_.applyMode(!lyrics_.lyrics().isEmpty());
    });

    connect(&lyrics_, &LyricsController::lineChanged, this, [this](const QString& line) {
        panel_.setLyricsLine(line);
        desktopLyrics_.showLine(line);
    });
    connect(&lyrics_, &LyricsController::lyricsLoaded, &desktopLyrics_, &DesktopLyrics::lyricsFound);
    connect(&lyrics_, &LyricsController::lyricsMissing, this, [this] {
        desktopLyrics_.lyricsMissing();
        panel_.setLyricsBadgeShown(false);
    });
    // The lyrics page and the picture area take each other's place.
    connect(&lyrics_, &LyricsController::panelLyricsSwitched, this, [this](bool shown) {
        const SwitchFace face = lyrics_.panelLyricsSwitch();
        panel_.setCommandLabel(6, face.caption, face.tooltip);
        area_.setVisible(!shown);
    });
    connect(&desktopLyrics_, &DesktopLyrics::floatingSwitchChanged, this,
            [this](const SwitchFace& face) { panel_.setCommandLabel(5, face.caption, face.tooltip); });

    connect(&panel_, &PlayerPanel::commandClicked, this, [this](int index) {
        if (index == 5)
            desktopLyrics_.switchFloating();
        else if (index == 6)
            lyrics_.togglePanelLyrics();
    });
    connect(&panel_, &PlayerPanel::lyricsBadgeClicked, &lyrics_, &LyricsController::copyLyrics);
    connect(&panel_, &PlayerPanel::findLyricsClicked, this,
            [this] { lyrics_.searchWeb(panel_.findLyricsToolTip()); });
    connect(&desktopLyrics_.window(), &FrmLrc::searchRequested, this,
            [this] { lyrics_.searchWeb(panel_.findLyricsToolTip()); });
    // The play line searches when it carries the same search text as lblFindLrc.
    connect(&area_, &PictureArea::playLineClicked, this, [this] {
        const QString tooltip = panel_.findLyricsToolTip();
        if (!tooltip.isEmpty() && tooltip == area_.playLineToolTip())
            lyrics_.searchWeb(tooltip);
    });

    watcher_->onTick = [this] { watch(); };
    watcher_->start();
}

PlayerLyrics::~PlayerLyrics() = default;

void PlayerLyrics::refreshSwitches() {
    const SwitchFace floating = desktopLyrics_.floatingSwitch();
    panel_.setCommandLabel(5, floating.caption, floating.tooltip);
    // The panel switch's caption only: its tooltip changes with clicks.
    panel_.setCommandLabel(6, lyrics_.panelLyricsSwitch().caption, panel_.commandToolTip(6));
}

bool PlayerLyrics::lookUp(const PlayedSong& song, bool fromPlay) {
    if (song.isAlbumMember())
        return lyrics_.lookUpAlbumLyrics(song.albumPath, song.ordinal, song.title, fromPlay);
    return lyrics_.lookUpLyrics(song.path, song.title, fromPlay);
}

void PlayerLyrics::songStarted(const PlayedSong& song) {
    song_ = song;
    lookUp(song, true);
}

void PlayerLyrics::songShown() {
    panel_.setLyricsBadgeShown(true);
    panel_.setLyricsLine(panel_.lyricsLine()); // centred again
    const QString caption = panel_.songName();
    desktopLyrics_.window().setSongCaption(caption);
    desktopLyrics_.prepareForSong(caption.mid(caption.indexOf(u')') + 1), !lyrics_.lyrics().isEmpty());
}

void PlayerLyrics::songStopped() {
    song_.reset();
    lyrics_.stop();
    panel_.setLyricsBadgeShown(false);
    panel_.setFindLyricsToolTip(QString());
    desktopLyrics_.closeSettings();
    // Without a song there is no line to float: the window follows its mode as for a song
    // without lyrics.
    desktopLyrics_.applyMode(false);
}

void PlayerLyrics::repeatLookup() {
    if (song_ && lyrics_.lyrics().isEmpty())
        lookUp(*song_, false);
}

void PlayerLyrics::watch() {
    if (!player_.musicPlaying() || panel_.songPath().isEmpty())
        return;
    const lyrics::WatchResult result = lyrics_.watch(
        lyrics::WatchedSong{panel_.songPath(), player_.songTag()}, song_ ? song_->title : QString());
    panel_.setFindLyricsToolTip(result.searchTooltip);
    area_.setPlayLineToolTip(result.searchTooltip);
    panel_.setSongNameToolTip(lyrics::songNameTooltip(panel_.songName()));
    panel_.setLyricsBadgeToolTip(lyrics::lyricsBadgeTooltip());
}

} // namespace lyalbum::ui
