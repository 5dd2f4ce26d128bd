// The layout pass of FrmMain and the information panels it shows.
#include "FrmMain.h"

#include "TitleBand.h"
#include "WelcomePanelCache.h"

#include "core/names/SongNames.h"
#include "core/player/NowPlaying.h"
#include "core/shell/AppContext.h"
#include "core/workset/ItemText.h"
#include "playback/Playback.h"
#include "ui/common/Canvas.h"
#include "ui/common/FloatTip.h"
#include "ui/common/NotesBox.h"
#include "ui/common/PictureControls.h"
#include "ui/common/Pictures.h"
#include "ui/common/Twips.h"
#include "ui/lyrics/LyricsPage.h"
#include "ui/player/AlbumSongDetails.h"
#include "ui/player/PlayerPanel.h"
#include "ui/viewer/PictureArea.h"
#include "ui/workset/ListPanel.h"
#include "ui/workset/ReorderButtons.h"
#include "ui/workset/ThumbnailStrip.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace lyalbum::ui {

namespace {

QString backgroundFile(const shell::AppContext& context) {
    // The same path is decoded by backgroundPicture and stamped by backgroundStamp, so both follow
    // one file.
    return context.folders().settings() + u"LYXC_background.jpg";
}

void placeTwips(QWidget* widget, const QRect& twips) {
    // The rectangle is given in twips; twipsRect turns it into the pixel geometry.
    widget->setGeometry(twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
}

bool isMusicRow(const QString& rowText) {
    return names::isSongName(rowText);
}

} // namespace

Layout FrmMain::storedLayout() const {
    // Read from the Default section on every call, so layoutPass and the drop tips always see the
    // stored value.
    return layoutFromSetting(context_.settings().read(u"Default", u"上次窗口"));
}

void FrmMain::layoutPass() {
    // The title band is redrawn first because its width follows the window's.
    prtForm(kProgramTitle);
    const Layout layout = storedLayout();
    // Smaller, the controls would overlap and the grip leave the window.
    if (const QSize least = minimumWindowSize(layout); minimumSize() != least)
        setMinimumSize(least);
    // The pixel size is turned into twips for layOut, and the previous placement_ is handed in
    // with it.
    placement_ = layOut(layout, QSize(width() * kTwipsPerPixel, height() * kTwipsPerPixel), placement_);
    applyPlacement(placement_);

    listPanel_->setVisible(placement_.listPanelVisible);
    thumbnailStrip_->setVisible(placement_.stripVisible);
    reorderButtons_->setVisible(placement_.reorderVisible);
    pictureArea_->picture().show();
    pictureArea_->show();
    if (listPanel_->rowCount() == 0)
        showWelcomePanel(placement_.welcomeFirstLine);
    if (placement_.closesTip && frmTip_ && frmTip_->isVisible())
        frmTip_->hide();

    pictureArea_->picture().setForeColor(Qt::white);
    redrawLyricsPage();
    if (frmTip_)
        frmTip_->placeBeside(frameGeometry(), screenRect());

    // Show the selected item again at the new size.
    if (isMusicRow(listPanel_->currentRowText())) {
        showMusicPanel(70);
        return;
    }
    if (!workingSet_.listClickSuppressed())
        showSelectedItem();
}

void FrmMain::applyPlacement(const LayoutPlacement& p) {
    placeTwips(PicMM, p.picMM);
    placeTwips(PicBack, p.picBack);
    std::array<QRect, 4> reorder;
    // The four reorder rectangles are turned from twips to pixels one by one before being placed
    // together.
    for (std::size_t i = 0; i < reorder.size(); ++i)
        reorder[i] = twipsRect(p.cmdUpDown[i].x(), p.cmdUpDown[i].y(), p.cmdUpDown[i].width(),
                               p.cmdUpDown[i].height());
    reorderButtons_->place(reorder);
    placeTwips(listPanel_, p.picKLst);
    placeTwips(thumbnailStrip_, p.picKSlt);
    placeTwips(pictureArea_, p.picKShowMe);
    placeTwips(lyricsPage_, p.picKShowLrc);
    placeTwips(TxtMemo, p.txtMemo);
    // The option buttons OpA to OpD match layoutButtons[0] to [3] in that order.
    const std::array<PictureOption*, 4> options = {OpA, OpB, OpC, OpD};
    for (std::size_t i = 0; i < options.size(); ++i)
        placeTwips(options[i], p.layoutButtons[i]);
    placeTwips(PicRB, p.picRB);

    // The fillers only grow; any PicHouBu beyond p.fillers.size() keeps its last geometry and
    // visibility.
    ensureFillers(p.fillers.size());
    for (std::size_t i = 0; i < p.fillers.size(); ++i) {
        placeTwips(PicHouBu[i], p.fillers[i]);
        PicHouBu[i]->show();
    }

    // These rectangles are applied as given, without going through twipsRect.
    listPanel_->placeList(p.listLst);
    playerPanel_->setGeometry(p.picMp3);
    pictureArea_->picture().setGeometry(p.picShowMe);
    thumbnailStrip_->placeButtons(p.cmdLeft, p.cmdRight);
    // The strip gets its button width and its own height in pixels.
    thumbnailStrip_->setMeasures(p.cmdLeft.width(), twipsToPixels(p.picKSlt.height()));

    // The band behind the player panel: the middle half of the filler picture, stretched.
    const QImage filler = pictures::image(pictures::Picture::ToolbarFiller, devicePixelRatioF());
    // With no filler picture, the band is not drawn.
    if (!filler.isNull()) {
        // For a filler 40 pixels tall, rows 10 to 29 are copied: y = 10, height 20.
        const QImage middle = filler.copy(0, filler.height() / 4, filler.width(), filler.height() / 2);
        listPanel_->drawImage(middle, p.playerBand);
    }
    lyricsPage_->placeLines(p.lyricsLineWidth);
}

void FrmMain::ensureFillers(std::size_t count) {
    // Each copy clones the first filler's name and picture, so PicHouBu must hold at least one;
    // copies ignore the mouse and sit below their siblings.
    while (PicHouBu.size() < count) {
        auto* copy = new PictureBox(this);
        copy->setObjectName(PicHouBu.front()->objectName());
        copy->setPicture(PicHouBu.front()->picture());
        copy->setAttribute(Qt::WA_TransparentForMouseEvents);
        copy->lower();
        PicHouBu.push_back(copy);
    }
}

QString FrmMain::backgroundStamp() const {
    const QString path = backgroundFile(context_);
    const QFileInfo file(path);
    if (!file.exists())
        return {};
    // Path, size and modification time joined by '|'; a change in either number gives a new stamp.
    // It is empty when the file is absent.
    return path + u'|' + QString::number(file.size()) + u'|' +
           QString::number(file.lastModified().toMSecsSinceEpoch());
}

// The cache fields are assigned in a const method. A missing file returns an empty image but
// leaves the cache as it was.
QImage FrmMain::backgroundPicture() const {
    // Decoded once and again only when the file changes.
    const QString stamp = backgroundStamp();
    if (stamp.isEmpty())
        return {};
    if (stamp != backgroundKey_) {
        background_ = pictures::readJpegNamed(backgroundFile(context_));
        backgroundKey_ = stamp;
    }
    return background_;
}

PanelSurface FrmMain::panelSurface() const {
    const Canvas& picture = pictureArea_->picture();
    // Panels are drawn at the picture canvas's size and device pixel ratio, over the background
    // picture.
    return {picture.size(), picture.devicePixelRatioF(), backgroundPicture()};
}

void FrmMain::showPanelDrawing(PanelDrawing drawing) {
    pictureArea_->showPanelDrawing(drawing.image);
    // The drawing is kept in shownPanel_ after it is handed to the picture area.
    shownPanel_ = std::move(drawing);
}

void FrmMain::showWelcomePanel(int firstLineY) {
    pictureArea_->fillWithPicture();
    pictureArea_->hidePlayLine();
    // Laid out twice as the window comes up, at the same size: printed once. As the window comes
    // up, the panel the last start printed serves if it was printed for the same.
    const Canvas& picture = pictureArea_->picture();
    // The key joins size, pixel ratio, background stamp, first line and contact text; a change in
    // any of them draws the panel again.
    const QByteArray key =
        welcomePanelKey({picture.size(), picture.devicePixelRatioF(), backgroundStamp(), firstLineY,
                         welcomeContact(QCoreApplication::applicationVersion())});
    if (key != welcomeKey_) {
        welcomeKey_ = key;
        std::optional<PanelDrawing> kept;
        // Only before the first paint is a saved drawing under the same key tried.
        if (!firstPaintDone_)
            kept = keptWelcomePanel(welcomePanelFile(), key);
        if (kept) {
            welcomeDrawing_ = std::move(*kept);
        } else {
            welcomeDrawing_ = drawWelcomePanel(panelSurface(), firstLineY,
                                               welcomeContact(QCoreApplication::applicationVersion()));
            // Only drawings made before the first paint are written to the file for the next
            // start.
            if (!firstPaintDone_)
                keepWelcomePanel(welcomePanelFile(), key, welcomeDrawing_);
        }
    }
    showPanelDrawing(welcomeDrawing_);
}

void FrmMain::showMusicPanel(int firstLineY) {
    // The drop tip shows before the panel is drawn, as it does after it on the file panel.
    if (const auto tip = dropTipForLayout(storedLayout()))
        showFloatTip(tip->title, tip->text, tip->key);
    pictureArea_->fillWithPicture();
    drawMusicPanelOf(firstLineY);
}

void FrmMain::drawMusicPanelOf(int firstLineY) {
    MusicPanelInput input;
    input.rowText = listPanel_->currentRowText();
    input.itemName = selectedItemName().value_or(QString());
    input.playing = musicPlaying();
    input.playerCaption = nowPlaying_->songName();
    // Kept so showArrivedSongDetails can redraw at the same first line.
    musicPanelLineY_ = firstLineY;
    // n is the 1-based item number; when currentRow() is below 0, no song details are looked up.
    if (const int n = listPanel_->currentRow() + 1; n >= 1) {
        std::optional<player::SongDetails> song = playback_->songOfItem(n, player::WithCover);
        if (!song) {
            // An album song: drawn without its tags now, and again once they are read.
            if (const std::optional<workset::AlbumReference> member = workingSet_.albumReference(n))
                song =
                    albumSongDetails_->details(member->albumPath, member->ordinal, workingSet_.itemName(n));
        }
        if (song) {
            const player::SongTag& tag = song->tag;
            input.tag = MusicTag{tag.artist, tag.album, tag.title, tag.year, tag.comment, tag.genre};
            // The cover is scaled through coverPicture with 256 as its size.
            input.cover = player::coverPicture(song->cover, 256);
        }
    }
    // The lyrics folder is shown with the platform's separators.
    input.lyricsLibrary = QDir::toNativeSeparators(context_.folders().lyricsLibrary());
    MusicPanelDrawing drawing = drawMusicPanel(panelSurface(), firstLineY, input);

    // The play line is placed over the panel image, apart from it, at its rectangle aligned to
    // whole pixels.
    pictureArea_->showPlayLine(drawing.playLine, drawing.playLineFont, drawing.playLineColor,
                               drawing.playLineRect.toAlignedRect());
    showPanelDrawing(std::move(drawing.panel));
}

void FrmMain::showArrivedSongDetails(const QString& memberKey) {
    // Only while the music panel (its play line) still shows that member.
    const int n = listPanel_->currentRow() + 1;
    // A shown play line is the sign that the music panel is up.
    if (!pictureArea_->playLineShown() || n < 1)
        return;
    const std::optional<workset::AlbumReference> member = workingSet_.albumReference(n);
    // The member key built from the album path and ordinal must equal the arrived one; otherwise
    // the details belong to another item and are dropped.
    if (member && workset::albumMemberKey(member->albumPath, member->ordinal) == memberKey)
        drawMusicPanelOf(musicPanelLineY_);
}

void FrmMain::showFilePanel(int firstLineY) {
    pictureArea_->fillWithPicture();
    pictureArea_->hidePlayLine();
    showPanelDrawing(drawFilePanel(panelSurface(), firstLineY, listPanel_->currentRowText()));
    if (const auto tip = dropTipForLayout(storedLayout()))
        showFloatTip(tip->title, tip->text, tip->key);
}

void FrmMain::showUnshownPhotoPanel(int firstLineY, const QString& reason) {
    pictureArea_->fillWithPicture();
    pictureArea_->hidePlayLine();
    showPanelDrawing(drawUnshownPhotoPanel(panelSurface(), firstLineY, listPanel_->currentRowText(), reason));
}

// The title is kept in titleText_ and the band drawn at the current width; update() schedules the
// repaint.
void FrmMain::prtForm(const QString& title) {
    titleText_ = title;
    titleBand_ = drawTitleBand(width(), title, font(), PicIcon, devicePixelRatioF());
    update();
}

} // namespace lyalbum::ui
