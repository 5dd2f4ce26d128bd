// The music half of the window's wiring: song requests reach Playback with their row, its events
// reach the lyrics, and the panels draw what NowPlaying says. The player and the lyrics never see
// each other; they meet here.

#include "FrmMain.h"

#include "core/lyrics/LyricsLookup.h"
#include "core/player/NowPlaying.h"
#include "core/workset/WorkingSet.h"
#include "playback/Playback.h"
#include "ui/album/MakeEditCommands.h"
#include "ui/album/OpenExtractCommands.h"
#include "ui/lyrics/DesktopLyrics.h"
#include "ui/lyrics/LyricsController.h"
#include "ui/lyrics/LyricsDownload.h"
#include "ui/lyrics/PlayerLyrics.h"
#include "ui/player/PlayerPanel.h"
#include "ui/viewer/PictureArea.h"
#include "ui/viewer/Viewer.h"
#include "ui/workset/ListPanel.h"
#include "ui/workset/WorksetView.h"

namespace lyalbum::ui {

namespace {

bool isSongRow(const workset::WorkingSet& set, int row) {
    return row >= 0 && row < set.count() && set.kind(row + 1) == workset::ItemKind::Music;
}

} // namespace

void FrmMain::connectPlayerAndLyrics() {
    // Song requests: a double-click on a row, an album's first song, a drop on the playing song's
    // thumbnail, a removed row, a rename.
    connect(listPanel_, &ListPanel::rowDoubleClicked, this, [this] {
        const int row = listPanel_->currentRow();
        if (isSongRow(workingSet_, row))
            playback_->playRow(row);
        viewer_->openSelectedItem();
    });
    using playback::Playback;
    connect(playback_, &Playback::openItemRequested, viewer_, &Viewer::openItem);
    connect(openExtractCommands_, &OpenExtractCommands::songStartRequested, playback_, &Playback::playRow);
    connect(makeEditCommands_, &MakeEditCommands::songRenamed, playback_, &Playback::followRenamedSong);
    connect(worksetView_, &WorksetView::stopSongRequested, playback_, &Playback::stop);
    connect(worksetView_, &WorksetView::startSongRequested, playback_, &Playback::playRow);

    // What happens to the song, for the lyrics.
    connect(playback_, &Playback::songStarted, playerLyrics_, &PlayerLyrics::songStarted);
    connect(playback_, &Playback::songShown, playerLyrics_, &PlayerLyrics::songShown);
    connect(playback_, &Playback::songPaused, playerLyrics_, &PlayerLyrics::songPaused);
    connect(playback_, &Playback::songResumed, playerLyrics_, &PlayerLyrics::songResumed);
    connect(playback_, &Playback::songStopped, playerLyrics_, &PlayerLyrics::songStopped);
    connect(playback_, &Playback::songSeeked, playerLyrics_, &PlayerLyrics::songSeeked);
    connect(playback_, &Playback::ticked, playerLyrics_, &PlayerLyrics::ticked);
    // After the lyrics' own lookup: automatic downloads ask only for songs it did not find.
    connect(playback_, &Playback::ticked, lyricsDownload_, &LyricsDownload::ticked);
    // A lyrics row selected while a song plays shows that song's.
    connect(viewer_, &Viewer::playingLyricsRequested, lyricsController_,
            &LyricsController::showPlayingLyrics);

    // The lyrics switches on the player panel, and the lyrics page and the picture area taking each
    // other's place.
    connect(playerPanel_, &PlayerPanel::commandClicked, this, [this](int index) {
        if (index == 5)
            desktopLyrics_->switchFloating();
        else if (index == 6)
            lyricsController_->togglePanelLyrics();
    });
    connect(lyricsController_, &LyricsController::panelLyricsSwitched, this, [this](bool shown) {
        const SwitchFace face = lyricsController_->panelLyricsSwitch();
        playerPanel_->setCommandLabel(6, face.caption, face.tooltip);
        pictureArea_->setVisible(!shown);
    });
    // A slideshow is for the photos: the panel lyrics step aside while it runs.
    connect(viewer_, &Viewer::slideshowToggled, lyricsController_, &LyricsController::setSlideshowRunning);
    connect(desktopLyrics_, &DesktopLyrics::floatingSwitchChanged, this,
            [this](const SwitchFace& face) { playerPanel_->setCommandLabel(5, face.caption, face.tooltip); });

    // Copying and the web search; the play line searches once the watcher has named the song.
    connect(playerPanel_, &PlayerPanel::lyricsBadgeClicked, lyricsController_, &LyricsController::copyLyrics);
    const auto searchWeb = [this] { lyricsController_->searchWeb(nowPlaying_->lyricsSearch()); };
    connect(playerPanel_, &PlayerPanel::findLyricsClicked, this, searchWeb);
    connect(&desktopLyrics_->window(), &FrmLrc::searchRequested, this, searchWeb);
    connect(pictureArea_, &PictureArea::playLineClicked, this, [this, searchWeb] {
        if (!nowPlaying_->lyricsSearch().isEmpty())
            searchWeb();
    });
    connect(nowPlaying_, &player::NowPlaying::lyricsSearchChanged, pictureArea_,
            &PictureArea::setPlayLineToolTip);
    // Over the play line, once the watcher has named the song, it says what plays.
    connect(pictureArea_, &PictureArea::playLineHovered, this, [this] {
        if (!nowPlaying_->lyricsSearch().isEmpty())
            pictureArea_->showPlayLineHover(u"正在播放..." + nowPlaying_->songName());
    });
    connect(playerLyrics_, &PlayerLyrics::watched, this, [this] {
        playerPanel_->setSongNameToolTip(lyrics::songNameTooltip(nowPlaying_->songName()));
        playerPanel_->setLyricsBadgeToolTip(lyrics::lyricsBadgeTooltip());
    });
}

// Open item on a row: a song plays, another file opens as itself.
void FrmMain::openItem(int row) {
    if (isSongRow(workingSet_, row))
        playback_->playRow(row);
    else
        viewer_->openItem(row);
}

// The lyrics switches as their settings stand: lblCmd(5)'s face, lblCmd(6)'s caption (its tooltip
// changes with clicks).
void FrmMain::refreshLyricsSwitch() {
    const SwitchFace floating = desktopLyrics_->floatingSwitch();
    playerPanel_->setCommandLabel(5, floating.caption, floating.tooltip);
    playerPanel_->setCommandLabel(6, lyricsController_->panelLyricsSwitch().caption,
                                  playerPanel_->commandToolTip(6));
}

} // namespace lyalbum::ui
