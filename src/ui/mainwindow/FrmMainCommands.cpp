// The commands of the main window whose work other parts of the program supply: the album
// maker and opener, the working set, the viewer, the player and the lyrics. Each is reached from
// its toolbar zone, menu entry or event already.
#include "FrmMain.h"

#include "ui/album/MakeEditCommands.h"
#include "ui/album/OpenExtractCommands.h"

#include "playback/Playback.h"
#include "ui/lyrics/DesktopLyrics.h"
#include "ui/lyrics/LyricsController.h"
#include "ui/lyrics/PlayerLyrics.h"
#include "ui/player/Player.h"
#include "ui/viewer/Viewer.h"
#include "ui/workset/ListPanel.h"
#include "ui/workset/WorksetView.h"

#include "ui/imaging/BatchResize.h"

namespace lyalbum::ui {

// Toolbar zone 0 and "选照片(音乐等)放入相册...": the add-files dialog with a name filter. A new
// song starts (a random one in random mode); the selection goes quietly to the first new row.
void FrmMain::addFilesThroughDialog(const QString& filter) {
    // The menu's commands wait, as the toolbar does, while an album is written.
    if (busy_.isBusy())
        return;
    const int before = workingSet_.count();
    worksetView_->addThroughDialog(filter, {}, [this, before] {
        if (workingSet_.count() == before)
            return;
        playback_->startNewSongs(before);
        worksetView_->selectItemQuietly(before + 1);
    });
}

// Toolbar zone 1: the make-album dialog.
void FrmMain::makeAlbum() {
    makeEditCommands_->makeAlbum();
}

// Toolbar zone 2 and "打开电子相册...": ask for an album and open it.
void FrmMain::openAlbumThroughDialog() {
    if (busy_.isBusy())
        return;
    openExtractCommands_->openAlbum(QString(), [this](int added) {
        if (added == 0)
            return;
        playback_->refreshSongCount();
        // The album's first member is selected and shown: the music panel only when it is a song,
        // never over its photo.
        const int selected = listPanel_->currentRow() + 1;
        if (musicPlaying() && selected >= 1 && workingSet_.kind(selected) == workset::ItemKind::Music)
            showMusicPanel(70);
    });
}

// An album named on the command line.
void FrmMain::openAlbum(const QString& path) {
    openExtractCommands_->openAlbum(path);
}

// Any other file named on the command line: added to the working set.
void FrmMain::addPath(const QString& path) {
    worksetView_->addPath(path);
}

// Toolbar zone 4 and "从相册中抽出所有照片(音乐)...": every member of a chosen album.
void FrmMain::extractAllFromAlbum() {
    openExtractCommands_->extractAll();
}

// Toolbar zone 5, once an item is selected: a copy of it in the extraction folder.
void FrmMain::extractSelectedItem() {
    openExtractCommands_->copySelected();
}

// Toolbar zone 6, once the list holds items: the slideshow on or off.
void FrmMain::toggleSlideshow() {
    viewer_->toggleSlideshow();
}

// "批量调整照片尺寸...", once ticked rows exist.
void FrmMain::batchResize() {
    if (busy_.isBusy())
        return;
    startBatchResize(BatchResizeParts{*this, workingSet_, context_, prompts_, busy_, *this});
}

// "修改照片名称、文字说明和相册密码...".
void FrmMain::editNamesNotesAndPassword() {
    makeEditCommands_->editSelected();
}

// "保存音乐播放清单...".
void FrmMain::savePlaylist() {
    player_->savePlaylistThroughDialog();
}

// "设置桌面歌词...".
void FrmMain::showLyricsSettings() {
    desktopLyrics_->openSettings();
}

// "显示/隐藏浮动歌词": the desktop lyrics window, as its switch on the player panel.
void FrmMain::toggleDesktopLyrics() {
    desktopLyrics_->switchFloating();
}

// The list's click: show the selected item by its kind.
void FrmMain::showSelectedItem() {
    viewer_->showSelectedItem();
}

// Open a row's item (a song starts playing).
// The player panel's face and its first state from the settings file.
void FrmMain::drawPlayerPanel() {
    player_->drawFirstState();
    refreshLyricsSwitch();
}

// Clearing saves the playlist as the one-key playlist.
void FrmMain::saveOneKeyPlaylist() {
    playback_->saveOneKeyPlaylist();
}

// Clearing stops the player and empties its labels and the lyrics picture.
void FrmMain::clearPlayer() {
    playback_->clear();
}

// The random-play label follows its setting.
void FrmMain::refreshRandomPlayLabel() {
    playback_->refreshRandomMode();
}

// The lyrics page over the picture, for the new size.
void FrmMain::redrawLyricsPage() {
    if (lyricsController_) // the first layout comes before the controllers
        lyricsController_->redrawPage();
}

// The zoom bar slides away when the pointer is over the toolbar.
void FrmMain::hideZoomBar() {
    viewer_->hideZoomBar();
}

} // namespace lyalbum::ui
