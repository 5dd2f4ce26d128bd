#pragma once
// Shows the selected item of the main window: photos from disk or straight from their album,
// zoom and pan, the slideshow and the full-screen view, and the panels of the other kinds.
// It also owns the keys of the picture (Space, F11, Enter, Esc, + − 0 1), caught by an event
// filter on the window and its list, so that typing in the notes box is never taken away.
// It works in the picture area, the lyrics page and the notes box, follows the list's selection,
// and reaches the rest of the window only through the window services it is handed.
//
// The work is split by concern:
//   Viewer.cpp           the list's Click handling by kind and source, opening items
//   ViewerPicture.cpp    photos from disk and from album bytes, the zoom preparation
//   ViewerZoom.cpp       the zoom commands, the sliding zoom bar and panning
//   ViewerSlideshow.cpp  the slideshow, the full-screen window and the keys

#include "PrefetchedPictures.h"
#include "ZoomState.h"

#include "core/album/AlbumFormat.h"
#include "core/tasks/Ticker.h"
#include "ui/workset/WorksetView.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QImage;
class QKeyEvent;

namespace lyalbum::platform {
class Desktop;
}
namespace lyalbum::shell {
class AppContext;
}
namespace lyalbum::workset {
class WorkingSet;
}

namespace lyalbum::ui {

class BusyState;
class Canvas;
class FloatTips;
class FrmQuanPin;
class InfoPanels;
class ListPanel;
class LyricsPage;
class MemoBox;
class PictureArea;
class ProgramState;
class Prompts;
class ToolbarHighlight;
class WindowTitle;
class ZoomBar;

// The panels the viewer works in.
struct ViewerPanels {
    PictureArea& area;
    LyricsPage& lyrics;
    ListPanel& list;
    MemoBox& notes;
};

// What the window lends the viewer.
struct ViewerServices {
    const BusyState& busy;
    WindowTitle& title;
    FloatTips& tips;
    InfoPanels& infoPanels;
    ToolbarHighlight& highlight;
    const ProgramState& state;
};

class Viewer : public QObject, private ShownPictures {
    Q_OBJECT
public:
    Viewer(const ViewerPanels& panels, WorksetView& worksetView, workset::WorkingSet& set,
           shell::AppContext& context, Prompts& prompts, platform::Desktop& desktop,
           const ViewerServices& services, const tasks::TickerFactory& makeTicker = tasks::timerTickers(),
           QObject* parent = nullptr);
    ~Viewer() override;

    // The list's Click handling: shows the selected item by its kind, moves the strip so that its
    // thumbnail stands first, draws pending thumbnails, sets the title band and the notes box.
    // Does nothing while the list-click suppression flag is set or before start-up is complete.
    void showSelectedItem();
    // Opens the item of row (0-based): other files go to the desktop's "open" (an album member
    // through a copy in the run's private folder); songs (the player's), photos and lyrics do
    // nothing here. A failure says "打开文件时出错，请稍后重试！".
    void openItem(int row);
    // The list's double-click (wired by the window, which hands a song row to the player first):
    // opens the selected item; its tick stays.
    void openSelectedItem();

    // The album-member display: reads the album's list record, draws the selected item when it
    // is a photo of that album (ratio 0 counts as 1) and up to ten pending thumbnails of that
    // album. Reports a damaged or foreign album with a message.
    void showAlbumMember(const QString& source, double ratio);

    // The folder name the title band proposed last as the name of a new album (the make-album
    // dialog starts with it); empty until a disk item in a named folder was shown.
    const QString& albumNameProposal() const { return albumNameProposal_; }

    // Zoom commands of the zoom bar (and the keys − 0 1 +).
    void zoomOut();
    void zoomFit();
    void zoomActualSize();
    void zoomIn();
    const ZoomState& zoom() const { return zoom_; }
    // Clearing the working set forgets the zoom (and stops the slideshow).
    void resetZoom();
    // The zoom bar slides away (the pointer went to the toolbar).
    void hideZoomBar();
    // One tick of Timer_Zoom: the bar slides 5 pixels further in.
    void slideZoomBar();

    // The slideshow: Timer1, one photo a second. toggleSlideshow is the toolbar's slideshow
    // command: the tip on starting, the red picture text, the highlight while it runs.
    bool slideshowRunning() const;
    void toggleSlideshow();
    // One tick of Timer1: selects the next photo after the selected one, wrapping; a list without
    // photos stops the slideshow.
    void slideshowTick();

    // Full screen. The flag is set by a double-click on the picture while the slideshow runs (the
    // next photo then opens the full-screen window) or by showFullScreen (F11, Enter), which shows
    // the selected photo at once. leaveFullScreen is Esc: like the double-click in the window, but
    // a paused slideshow stays paused.
    bool fullScreen() const { return fullScreen_; }
    void showFullScreen();
    void leaveFullScreen();
    FrmQuanPin* fullScreenWindow() const;

    // The keys of the picture typed in widget (the window, the full-screen window) come here first.
    void watchKeys(QObject* widget);

    tasks::Ticker& Timer1() { return *timer1_; }
    tasks::Ticker& Timer_Zoom() { return *timerZoom_; }

Q_SIGNALS:
    // Timer1 was started or stopped (the toolbar, F5, Space in the full-screen window, a click there).
    void slideshowToggled(bool running);
    // The full-screen window appeared or went.
    void fullScreenShown(bool shown);
    // A lyrics item was selected while a song plays: the playing song's lyrics from the top.
    void playingLyricsRequested();
    // Space in the window, outside the list and the notes box: play or pause.
    void playPauseKeyPressed();
    // A photo was drawn into the picture area (not the full-screen window).
    void photoDrawn();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct OpenedAlbum {
        QString path;
        album::AlbumIndex index;
        const album::AlbumKey* key = nullptr;
    };

    // Viewer.cpp
    void showDiskItem(int n);
    void showAlbumItem(int n);
    void showLyricsText(const QString& text);
    void showLyricsPictureForMusic();
    void showLayoutTip();
    void setNotes(int n, const QString& fallback);
    bool lyricsFolded() const;
    void openAlbumMemberCopy(int n);
    void openWithDesktop(const QString& path);
    std::optional<OpenedAlbum> openAlbumOrSay(const QString& albumPath);

    // ViewerPicture.cpp
    double prepareZoom();
    void captionPicSize();
    void showDiskPhoto(int n, const QString& path);
    QByteArray readAlbumPhoto(int n, const OpenedAlbum& album);
    void drawAlbumPhoto(int n, const OpenedAlbum& album, const QByteArray& member, double ratio);
    // Both fail (and draw nothing) when the picture does not decode.
    Result<void> drawFilePicture(const QString& path, Canvas& box);
    // Starts decoding the photos around item n for box: the slideshow's next and the previous;
    // those of album (the one item n is in) from their bytes read now.
    void prefetchAround(int n, const Canvas& box, const OpenedAlbum* album = nullptr);
    // The shown photo decoded on a worker has arrived: drawn if it is still the one to show.
    void shownPhotoArrived(const QString& key, QSize boxPixels);
    // What item n's decoded picture is known by: its path, or its album member's key.
    QString pictureKey(int n) const;
    // A decoded photo into box: a file's whole (its size becomes the last measured), an album's
    // fitted with its caption below.
    void drawWholePicture(const imaging::DecodedPicture& decoded, Canvas& box);
    void drawFittedPicture(const imaging::DecodedPicture& decoded, Canvas& box, const QString& caption);
    Result<void> drawFitted(const QByteArray& bytes, Canvas& box, const QString& caption);
    // In full screen a photo that cannot be shown says so in the middle of the black picture.
    void sayIfUnshown(const Result<void>& drawn, Canvas& box);
    // The screen the window is on, in logical pixels: the most a picture is ever decoded at.
    QSize screenSize() const;
    void showInFullScreen(const QString& name, const std::function<void(Canvas&)>& draw);
    void drawPendingOfAlbum(const QString& source);

    // ViewerZoom.cpp
    void zoomCommand(ZoomCommand command);
    void pointerOverArea(int y);
    void parkZoomBar();
    bool selectedIsPhoto() const;
    bool pictureEvent(QEvent* event);
    bool areaEvent(QEvent* event);

    // ViewerSlideshow.cpp
    void setSlideshowTimer(bool running);
    void showSlideshowHighlight(bool running);
    void leaveFullScreenByDoubleClick();
    void closeFullScreen();
    // Full screen's ← → and Page Up / Page Down: the previous or next photo of the list.
    void stepPhoto(int direction);
    bool keyEvent(QObject* watched, QKeyEvent* event);

    PictureArea& area_;
    LyricsPage& lyrics_;
    ListPanel& list_;
    MemoBox& notes_;
    WorksetView& worksetView_;
    workset::WorkingSet& set_;
    shell::AppContext& context_;
    Prompts& prompts_;
    platform::Desktop& desktop_;
    ViewerServices services_;
    ZoomState zoom_;
    bool fullScreen_ = false;
    bool dragging_ = false;
    QPointF anchor_;
    QString albumNameProposal_;
    // The photo shown last in the picture area and its full size: the actual-size command
    // measures the selected photo by it.
    int shownPhoto_ = 0;
    QSize shownPhotoSize_;
    // The shown photo while it is being decoded: item, picture key, the device pixels of its box,
    // and whether it is an album's (fitted, its name below) or a file's (whole, its name above).
    struct AwaitedPhoto {
        int n = 0;
        QString key;
        QSize boxPixels;
        bool member = false;
    };
    std::optional<AwaitedPhoto> awaitedPhoto_;
    QPointer<FrmQuanPin> frmQuanPin_;
    const QObject* watchedPicture_ = nullptr; // the picture whose events this filters
    std::unique_ptr<tasks::Ticker> timer1_;
    std::unique_ptr<tasks::Ticker> timerZoom_;
    // Last, so that it goes first: its decodes still running are waited for.
    PrefetchedPictures prefetched_;
    // Thumbnails of photos decoded here come from here (the strip goes first at the end).
    QPointer<WorksetView> shownPicturesTaker_;
    bool decodingForShow(const QString& path) const override { return prefetched_.decoding(path); }
    std::optional<imaging::DecodedPicture> shownPicture(const QString& path) const override {
        return prefetched_.peek(path);
    }
    void settleShownPictures() override { prefetched_.settle(); }

public:
    // For tests: the photos being decoded ahead or waiting to be shown, and how many were shown
    // from there.
    QStringList prefetchedPaths() const { return prefetched_.pending(); }
    int prefetchHits() const { return prefetchHits_; }
    // Whether the shown photo is still being decoded; waiting for it and the photos decoded ahead.
    bool awaitingShownPhoto() const { return awaitedPhoto_.has_value(); }
    void settlePictures() { prefetched_.settle(); }

private:
    int prefetchHits_ = 0;
};

} // namespace lyalbum::ui
