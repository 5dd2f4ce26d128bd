#include "ThumbnailPainter.h"

#include "core/imaging/ExifPreview.h"
#include "core/imaging/PictureDecode.h"
#include "core/imaging/Thumbnails.h"
#include "core/workset/PictureFit.h"
#include "ui/common/Canvas.h"
#include "ui/common/Pictures.h"

#include <cmath>

namespace lyalbum::ui {

namespace {

// The pixels a target of this logical size covers on the box's screen.
QSize devicePixels(QSize logical, const Canvas& box) {
    const qreal ratio = box.devicePixelRatioF();
    return {std::max(1, int(std::ceil(logical.width() * ratio))),
            std::max(1, int(std::ceil(logical.height() * ratio)))};
}

// The pixels a thumbnail of a photo of this size takes in box.
QSize thumbnailPixels(QSize full, const Canvas& box) {
    return devicePixels(workset::filePictureTarget(full, box.size()).size(), box);
}

int boxSide(const Canvas& box) {
    const QSize pixels = devicePixels(box.size(), box);
    return std::max(pixels.width(), pixels.height());
}

} // namespace

void PreparedThumbnails::prepare(const QStringList& paths, QSize boxSize, qreal ratio) {
    std::vector<imaging::ThumbnailRequest> requests;
    const int side = int(std::ceil(std::max(boxSize.width(), boxSize.height()) * ratio));
    for (const QString& path : paths) {
        if (ready_.contains(path) || boxSize.isEmpty())
            continue;
        // Computed on a worker thread: only values are captured, never a widget.
        requests.push_back({path, side, [boxSize, ratio](QSize full) {
                                const QSize target = workset::filePictureTarget(full, boxSize).size();
                                return QSize(std::max(1, int(std::ceil(target.width() * ratio))),
                                             std::max(1, int(std::ceil(target.height() * ratio))));
                            }});
    }
    if (requests.size() < 2)
        return; // one photo is as quick drawn where it is
    auto answers = imaging::thumbnailPictures(requests, &imaging::desktopThumbnails());
    for (std::size_t i = 0; i < answers.size(); ++i) {
        if (answers[i])
            ready_.insert(requests[i].path, std::move(answers[i]).value());
    }
}

const imaging::ThumbnailPicture* PreparedThumbnails::find(const QString& path) const {
    const auto found = ready_.constFind(path);
    return found == ready_.constEnd() ? nullptr : &found.value();
}

QSize drawFilePicture(const QString& path, Canvas& box, DrawerMode mode, const PreparedThumbnails* prepared) {
    box.clear();
    if (mode == DrawerMode::Measure) {
        const auto size = imaging::readPictureSize(path);
        return size ? size.value() : QSize(0, 0);
    }
    if (const imaging::ThumbnailPicture* ready = prepared ? prepared->find(path) : nullptr) {
        box.drawImage(ready->picture.image, workset::filePictureTarget(ready->picture.fullSize, box.size()));
        return ready->picture.fullSize;
    }
    QRect target;
    const auto found = imaging::thumbnailPicture(
        path, boxSide(box),
        [&](QSize full) {
            target = workset::filePictureTarget(full, box.size());
            return thumbnailPixels(full, box);
        },
        &imaging::desktopThumbnails());
    if (!found)
        return {0, 0};
    box.drawImage(found->picture.image, target);
    return found->picture.fullSize;
}

std::optional<QSize> drawFittedPicture(const QByteArray& bytes, Canvas& box) {
    box.clear();
    QRect target;
    // The camera's preview serves album photos too, in memory: nothing of a member is cached.
    if (const auto full = imaging::readPictureSize(bytes)) {
        target = workset::fittedTarget(full.value(), box.size());
        if (const auto preview = imaging::exifPreview(bytes, devicePixels(target.size(), box))) {
            box.drawImage(*preview, target);
            return full.value();
        }
    }
    const auto decoded = imaging::decodePicture(bytes, [&](QSize full) {
        target = workset::fittedTarget(full, box.size());
        return devicePixels(target.size(), box);
    });
    if (!decoded)
        return std::nullopt;
    box.drawImage(decoded->image, target);
    return decoded->fullSize;
}

void paintKindIcon(Canvas& box, workset::ItemKind kind) {
    using pictures::Picture;
    Picture icon = Picture::OtherFileIcon;
    switch (kind) {
    case workset::ItemKind::Music:
        icon = Picture::MusicIcon;
        break;
    case workset::ItemKind::Lyrics:
        icon = Picture::LyricsIcon;
        break;
    case workset::ItemKind::Other:
        break;
    case workset::ItemKind::Photo:
        return;
    }
    const QSize size = pictures::pictureSize(icon);
    const QPointF at((box.width() - size.width()) / 2.0, (box.height() - size.height()) / 2.0);
    box.drawImage(pictures::image(icon, box.devicePixelRatioF()), QRectF(at, QSizeF(size)));
}

void printCentred(Canvas& box, const QString& text, double y) {
    box.setPrintPosition(QPointF((box.width() - box.textSize(text).width()) / 2, y));
    box.printText(text);
}

void printCaption(Canvas& box, const QString& text, double y) {
    const QColor ink = box.foreColor();
    const double x = (box.width() - box.textSize(text).width()) / 2;
    box.setForeColor(Qt::white);
    for (const QPointF rim : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1)}) {
        box.setPrintPosition(QPointF(x, y) + rim);
        box.printText(text);
    }
    box.setForeColor(ink);
    box.setPrintPosition(QPointF(x, y));
    box.printText(text);
}

} // namespace lyalbum::ui
