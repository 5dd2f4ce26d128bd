// Photos in the picture area and the full-screen window: from disk with the file picture drawer,
// from album bytes with the fitted drawer, each decoded at the size it is shown at.
#include "Viewer.h"

#include "FrmQuanPin.h"
#include "ZoomBar.h"

#include "DisplayText.h"
#include "PictureArea.h"
#include "core/album/AlbumReader.h"
#include "core/imaging/PictureDecode.h"
#include "core/workset/PictureFit.h"
#include "core/workset/WorkingSet.h"
#include "ui/common/Canvas.h"
#include "ui/common/FloatTip.h"
#include "ui/common/NotesBox.h"
#include "ui/common/PlainText.h"
#include "ui/common/WindowServices.h"
#include "ui/lyrics/LyricsPage.h"
#include "ui/workset/ListPanel.h"
#include "ui/workset/WorksetView.h"

#include <QLabel>
#include <QScreen>

namespace lyalbum::ui {

namespace {

// The pixels a target needs on the box's screen.
QSize devicePixels(QSize logical, const QWidget& box) {
    const qreal ratio = box.devicePixelRatioF();
    return QSize(qMax(1, qRound(logical.width() * ratio)), qMax(1, qRound(logical.height() * ratio)));
}

// The device pixels a photo takes in box, whole; runs on a worker: it holds values only.
imaging::DecodeSizeFor shownSizeFor(const QWidget& box) {
    // The box's size and pixel ratio are captured by value rather than the widget, so the function
    // stays usable on a worker after the box is resized or gone; it turns a photo's full size into
    // the device pixels of its whole-picture target in that box.
    return [boxSize = box.size(), ratio = box.devicePixelRatioF()](QSize full) {
        const QSize target = workset::wholePictureTarget(full, boxSize).size();
        return QSize(qMax(1, qRound(target.width() * ratio)), qMax(1, qRound(target.height() * ratio)));
    };
}

// The same for an album's photo, fitted and never enlarged.
imaging::DecodeSizeFor fittedSizeFor(const QWidget& box) {
    return [boxSize = box.size(), ratio = box.devicePixelRatioF()](QSize full) {
        const QSize target = workset::fittedTarget(full, boxSize).size();
        return QSize(qMax(1, qRound(target.width() * ratio)), qMax(1, qRound(target.height() * ratio)));
    };
}

// Prints text centred across the box with its top at y.
void printCentred(Canvas& box, const QString& text, qreal y) {
    // The left edge is half the width the text leaves free, so a 100-pixel text in a 400-pixel box
    // starts at 150; text wider than the box gets a negative x.
    box.setPrintPosition(QPointF((box.width() - box.textSize(text).width()) / 2, y));
    box.printText(text);
}

} // namespace

// Sets the picture canvas's geometry for the current zoom and returns the ratio used. When the
// zoom is kept or at actual size, the old image is copied onto the transition copy and the picture
// is hidden, so the caller must later show the picture and hide the copy, as showDiskPhoto does at
// its end.
double Viewer::prepareZoom() {
    Canvas& picture = area_.picture();
    const QSize area = area_.size();
    if (zoom_.keepZoom || zoom_.actualSize) {
        // The old picture stays in view while the new one is drawn.
        area_.transitionCopy().setGeometry(picture.geometry());
        area_.transitionCopy().clear();
        area_.transitionCopy().drawImage(picture.image());
        area_.transitionCopy().show();
        area_.transitionCopy().raise();
        // The zoom bar is raised after the copy so that it stays above it.
        area_.zoomBar().raise();
        picture.hide();
    } else {
        // A plain show starts again from step 0, with the bar moved back above the area.
        zoom_.step = 0;
        parkZoomBar();
    }
    const double ratio = zoomRatio(zoom_.step);
    if (zoom_.actualSize) {
        area_.zoomBar().lbl_Zoom->setText(kActualSizeCaption);
        // The actual-size box is computed from lastPictureSize, so that size must already be this
        // photo's before the call.
        picture.setGeometry(actualSizeBox(area, set_.lastPictureSize(), screenSize()));
    } else {
        area_.zoomBar().lbl_Zoom->setText(zoomCaption(ratio));
        picture.setGeometry(displayBox(area, ratio));
    }
    return ratio;
}

void Viewer::captionPicSize() {
    // Shows the canvas's own width and height joined by '*', for example 800*600, not the photo's
    // pixel size.
    area_.zoomBar().lblPicSize->setText(QString::number(area_.picture().width()) + u'*' +
                                        QString::number(area_.picture().height()));
}

void Viewer::showDiskPhoto(int n, const QString& path) {
    lyrics_.hide();
    // Measured first (the header alone), so that the actual size is this photo's.
    const Result<QSize> size = imaging::readPictureSize(path);
    // A header that does not read stores 0×0, which makes shownPhotoSize_ empty and so rules out
    // the worker path further down.
    set_.setLastPictureSize(size ? size.value() : QSize(0, 0));
    shownPhoto_ = n;
    shownPhotoSize_ = set_.lastPictureSize();
    prepareZoom();
    captionPicSize();
    const QString name = set_.itemName(n);
    if (fullScreen_) {
        // path is captured by reference; this holds because showInFullScreen calls the draw
        // function before it returns.
        showInFullScreen(name, [this, &path, n](Canvas& box) {
            sayIfUnshown(drawFilePicture(path, box), box);
            prefetchAround(n, box);
        });
    } else {
        Canvas& picture = area_.picture();
        // The prefetch cache is keyed by path and device pixels together, so the same file at
        // another box size is a separate entry.
        const QSize pixels = devicePixels(picture.size(), picture);
        // A zoom step keeps the old picture in view until the new one is drawn: that one waits.
        const bool keepsOldInView = zoom_.keepZoom || zoom_.actualSize;
        // A file whose header does not read fails at once: said now, not after a worker's turn.
        if (!keepsOldInView && !shownPhotoSize_.isEmpty() && !prefetched_.isReady(path, pixels) &&
            prefetched_.prefetch(path, pixels, shownSizeFor(picture), tasks::PictureJobs::Priority::Shown)) {
            // Decoded on a worker before anything else: the name shows now, the photo when it arrives.
            picture.clear();
            // Disk photos have their name printed near the top, 10 pixels down; album photos print
            // theirs 40 pixels above the bottom.
            printCentred(picture, name, 10);
            // member is false for a disk file; shownPhotoArrived matches this record by key and
            // pixels before it draws anything.
            awaitedPhoto_ = AwaitedPhoto{n, path, pixels, false};
        } else if (const Result<void> drawn = drawFilePicture(path, picture); !drawn) {
            // On failure the panel shows the decoder's message and no name is printed.
            services_.infoPanels.showUnshownPhotoPanel(100, drawn.error().message);
        } else {
            printCentred(picture, name, 10);
            if (!slideshowRunning())
                showLayoutTip();
        }
        // Neighbours are queued whichever branch ran, including after a failed draw.
        prefetchAround(n, picture);
    }
    // Undoes prepareZoom's swap: the new picture is shown and the transition copy taken away.
    if (zoom_.keepZoom || zoom_.actualSize) {
        area_.picture().show();
        area_.transitionCopy().hide();
    }
}

// Returns empty bytes without touching shownPhoto_ when the item has no album reference; a failed
// read also returns empty bytes, but then shownPhoto_ is still set to n, with the last measured
// size.
QByteArray Viewer::readAlbumPhoto(int n, const OpenedAlbum& album) {
    workset::WorkingSet& set = set_;
    const std::optional<workset::AlbumReference> reference = set.albumReference(n);
    if (!reference)
        return {};
    const Result<QByteArray> bytes =
        album::readMember(album.path, album.index, reference->ordinal, album.key);
    const QByteArray member = bytes ? bytes.value() : QByteArray();
    // A member that does not decode keeps the size measured last.
    if (const Result<QSize> size = imaging::readPictureSize(member))
        set.setLastPictureSize(size.value());
    shownPhoto_ = n;
    shownPhotoSize_ = set.lastPictureSize();
    return member;
}

void Viewer::drawAlbumPhoto(int n, const OpenedAlbum& album, const QByteArray& member, double ratio) {
    workset::WorkingSet& set = set_;
    const QString name = set.itemName(n);
    if (fullScreen_) {
        showInFullScreen(
            name, [this, &member](Canvas& box) { sayIfUnshown(drawFitted(member, box, QString()), box); });
    } else {
        // A ratio of 0 is drawn as 1.0; at actual size the geometry prepareZoom set is kept.
        if (ratio == 0.0)
            ratio = 1.0;
        if (!zoom_.actualSize)
            area_.picture().setGeometry(displayBox(area_.size(), ratio));
        Canvas& picture = area_.picture();
        const QSize pixels = devicePixels(picture.size(), picture);
        const QString key = pictureKey(n);
        const std::optional<workset::AlbumReference> reference = set.albumReference(n);
        const bool keepsOldInView = zoom_.keepZoom || zoom_.actualSize;
        // Clears any earlier wait, so a late arrival for a previous photo is dropped in
        // shownPhotoArrived.
        awaitedPhoto_.reset();
        if (prefetched_.isReady(key, pixels)) {
            // take can still come back empty after isReady; in that case the bytes in hand are
            // decoded here instead.
            if (auto ready = prefetched_.take(key, pixels)) {
                ++prefetchHits_;
                drawFittedPicture(*ready, picture, name);
            } else if (const Result<void> drawn = drawFitted(member, picture, name); !drawn) {
                services_.infoPanels.showUnshownPhotoPanel(100, drawn.error().message);
            }
        } else if (!keepsOldInView && reference && imaging::readPictureSize(member) &&
                   prefetched_.prefetchMember(album.path, reference->ordinal, member, pixels,
                                              fittedSizeFor(picture), tasks::PictureJobs::Priority::Shown)) {
            // Decoded on a worker, in memory: the name shows now, the photo when it arrives.
            picture.clear();
            printCentred(picture, name, picture.height() - 40);
            awaitedPhoto_ = AwaitedPhoto{n, key, pixels, true};
        } else if (const Result<void> drawn = drawFitted(member, picture, name); !drawn) {
            services_.infoPanels.showUnshownPhotoPanel(100, drawn.error().message);
        }
        prefetchAround(n, picture, &album);
    }
    // The item's own note wins; only when it is empty is the member's note used, by 1-based
    // ordinal, so ordinal 3 reads members[2]. An ordinal of 0 or one past the end leaves the empty
    // item note.
    const QString note = set.record(n, workset::Record::Note);
    const std::optional<workset::AlbumReference> reference = set.albumReference(n);
    const int ordinal = reference ? reference->ordinal : 0;
    const bool memberNote = note.isEmpty() && ordinal >= 1 && ordinal <= album.index.members.size();
    notes_.setText(memberNote ? album.index.members[ordinal - 1].note : note);
}

QString Viewer::pictureKey(int n) const {
    // Album members get a key built from album path and ordinal; disk items use their file path,
    // which is why drawFilePicture and shownPhotoArrived can treat a disk key as a path.
    if (const auto member = set_.albumReference(n))
        return workset::albumMemberKey(member->albumPath, member->ordinal);
    return set_.filePath(n);
}

// Runs when a worker finishes a decode, but acts only for the photo recorded in awaitedPhoto_ at
// the same key and pixel size.
void Viewer::shownPhotoArrived(const QString& key, QSize boxPixels) {
    if (!awaitedPhoto_ || awaitedPhoto_->key != key || awaitedPhoto_->boxPixels != boxPixels)
        return;
    // The wait is cleared before the remaining checks, so the same arrival can never be drawn
    // twice.
    const AwaitedPhoto awaited = *std::exchange(awaitedPhoto_, std::nullopt);
    const int n = awaited.n;
    Canvas& picture = area_.picture();
    // Dropped when another item is shown by now, this one was replaced or the area resized.
    if (fullScreen_ || shownPhoto_ != n || list_.currentRow() != n - 1 || pictureKey(n) != key ||
        devicePixels(picture.size(), picture) != boxPixels)
        return;
    auto decoded = prefetched_.takeResult(key, boxPixels);
    const QString name = set_.itemName(n);
    if (awaited.member) {
        // An empty result for a member means it is read from the album again through
        // showSelectedItem.
        if (!decoded)
            showSelectedItem(); // its album changed meanwhile: read it anew
        else if (*decoded)
            drawFittedPicture(decoded->value(), picture, name);
        else
            services_.infoPanels.showUnshownPhotoPanel(100, decoded->error().message);
        return;
    }
    // For a disk photo the key is its path, so a missing or failed result falls back to drawing
    // the file directly.
    if (!decoded || !*decoded) {
        // Not decodable (or changed meanwhile): the drawer says why, or draws the new file.
        if (const Result<void> drawn = drawFilePicture(key, picture); !drawn) {
            services_.infoPanels.showUnshownPhotoPanel(100, drawn.error().message);
            return;
        }
    } else {
        drawWholePicture(decoded->value(), picture);
    }
    // The name and tip follow only a successful draw; the failure branch returned before this
    // point.
    printCentred(picture, name, 10);
    if (!slideshowRunning())
        showLayoutTip();
}

// Uses a prefetched decode at the box's device pixels when one exists; otherwise it decodes the
// file now at its shown size. A failure clears the box and resets lastPictureSize to 0×0.
Result<void> Viewer::drawFilePicture(const QString& path, Canvas& box) {
    awaitedPhoto_.reset(); // drawn now, whatever was being waited for
    if (auto ready = prefetched_.take(path, devicePixels(box.size(), box))) {
        ++prefetchHits_;
        drawWholePicture(*ready, box);
        return {};
    }
    const Result<imaging::DecodedPicture> decoded = imaging::decodePicture(path, shownSizeFor(box));
    if (!decoded) {
        box.clear();
        set_.setLastPictureSize(QSize(0, 0));
        return decoded.error();
    }
    drawWholePicture(decoded.value(), box);
    return {};
}

void Viewer::drawWholePicture(const imaging::DecodedPicture& decoded, Canvas& box) {
    box.clear();
    // Stores the full size, not the decoded one, so actual-size zoom uses the photo's own pixels.
    set_.setLastPictureSize(decoded.fullSize);
    // Whole: a viewer never cuts a photo (the file drawer's width rule would).
    box.drawImage(decoded.image, workset::wholePictureTarget(decoded.fullSize, box.size()));
    // photoDrawn is emitted only for the main picture, never for the full-screen canvas.
    if (&box == &area_.picture())
        Q_EMIT photoDrawn();
}

// Queues at most two neighbours: the slideshow's next row and the nearest photo before n. Disk
// photos are queued at default priority; album members only when they are from the given album.
void Viewer::prefetchAround(int n, const Canvas& box, const OpenedAlbum* album) {
    workset::WorkingSet& set = set_;
    QList<int> around;
    if (const auto next =
            nextSlideshowRow(set.count(), n - 1, [&set](int r) { return set.item(r + 1).rowText; }))
        around << *next + 1;
    for (int m = n - 1; m >= 1; --m) {
        if (set.kind(m) == workset::ItemKind::Photo) {
            around << m;
            break;
        }
    }
    const QSize pixels = devicePixels(box.size(), box);
    for (int m : around) {
        // The next row can be n itself when it is the only photo, and that one is skipped.
        if (m == n || set.kind(m) != workset::ItemKind::Photo)
            continue;
        if (!set.isAlbumMember(m)) {
            prefetched_.prefetch(set.filePath(m), pixels, shownSizeFor(box));
            continue;
        }
        // A photo of the same album: its bytes are read (and decrypted) here, decoded on a worker.
        const auto reference = set.albumReference(m);
        // The contains check avoids reading and decrypting bytes that are already queued or
        // decoded.
        if (!album || !reference || reference->albumPath != album->path ||
            prefetched_.contains(pictureKey(m), pixels))
            continue;
        if (const Result<QByteArray> bytes =
                album::readMember(album->path, album->index, reference->ordinal, album->key))
            prefetched_.prefetchMember(album->path, reference->ordinal, bytes.value(), pixels,
                                       fittedSizeFor(box));
    }
}

Result<void> Viewer::drawFitted(const QByteArray& bytes, Canvas& box, const QString& caption) {
    // Decodes from memory at the fitted size. Unlike drawFilePicture, a failure here leaves
    // lastPictureSize unchanged.
    const Result<imaging::DecodedPicture> decoded = imaging::decodePicture(bytes, fittedSizeFor(box));
    if (!decoded) {
        box.clear();
        return decoded.error();
    }
    drawFittedPicture(decoded.value(), box, caption);
    return {};
}

void Viewer::drawFittedPicture(const imaging::DecodedPicture& decoded, Canvas& box, const QString& caption) {
    box.clear();
    box.drawImage(decoded.image, workset::fittedTarget(decoded.fullSize, box.size()));
    // In full screen the window's own name label carries the caption instead.
    if (!fullScreen_)
        printCentred(box, caption, box.height() - 40);
    if (&box == &area_.picture())
        Q_EMIT photoDrawn();
}

void Viewer::sayIfUnshown(const Result<void>& drawn, Canvas& box) {
    if (drawn)
        return;
    box.setForeColor(Qt::white);
    // A fixed message goes one text line above the middle, and the error text at the middle.
    printCentred(box, QStringLiteral("这张照片无法显示"),
                 box.height() / 2.0 - box.textSize(QStringLiteral("这")).height());
    printCentred(box, drawn.error().message, box.height() / 2.0);
}

QSize Viewer::screenSize() const {
    const QScreen* screen = area_.screen();
    // When the area has no screen, 1920×1080 is assumed.
    return screen ? screen->geometry().size() : QSize(1920, 1080);
}

// The window is created once, with its click, double-click and key handling wired only then; a
// click toggles the slideshow. Each call draws straight into the window's canvas, then shows and
// activates it, and offers the tip only while no float tip is up.
void Viewer::showInFullScreen(const QString& name, const std::function<void(Canvas&)>& draw) {
    if (!frmQuanPin_) {
        frmQuanPin_ = new FrmQuanPin(area_.window());
        connect(frmQuanPin_, &FrmQuanPin::pictureClicked, this,
                [this] { setSlideshowTimer(!slideshowRunning()); });
        connect(frmQuanPin_, &FrmQuanPin::pictureDoubleClicked, this, &Viewer::leaveFullScreenByDoubleClick);
        watchKeys(frmQuanPin_);
        frmQuanPin_->coverScreen(area_.window()->screen());
    }
    setPlainText(*frmQuanPin_->lblName, name);
    draw(*frmQuanPin_->PicShowMe);
    frmQuanPin_->show();
    frmQuanPin_->raise();
    frmQuanPin_->activateWindow();
    if (!services_.tips.floatTipShown()) {
        const TipRequest tip = fullScreenTip();
        services_.tips.showFloatTip(tip.title, tip.text, tip.key);
    }
}

void Viewer::drawPendingOfAlbum(const QString& source) {
    workset::WorkingSet& set = set_;
    // Only items whose source equals the given source are passed to the thumbnail drawer.
    worksetView_.drawPendingThumbnails(10,
                                       [&set, &source](int item) { return set.item(item).source == source; });
}

} // namespace lyalbum::ui
