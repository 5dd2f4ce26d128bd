/*
 * Wraps the imaging calls that make thumbnails for picture boxes: each one turns a logical box
 * size and a pixel ratio into the longest side to ask for, plus a callback that gives the device
 * pixels of the drawn target once a picture's full size is known, so decoding stops at the size
 * that is drawn. drawFilePicture draws one box on the spot; the other thumbnail functions work
 * from values alone. Kind icons get their format word painted on at the screen's ratio, and the
 * print helpers centre text across a box.
 */
#include "ThumbnailPainter.h"

#include "core/imaging/PictureDecode.h"
#include "core/imaging/Thumbnails.h"
#include "core/names/SongNames.h"
#include "core/workset/PictureFit.h"
#include "ui/common/Canvas.h"
#include "ui/common/Fonts.h"
#include "ui/common/Pictures.h"

#include <QPainter>

#include <cmath>

namespace lyalbum::ui {

namespace {

// The pixels a target of this logical size covers on a screen of this ratio.
QSize devicePixels(QSize logical, qreal ratio) {
    // Rounded up and at least 1: 75 × 50 at 1.25 gives 94 × 63, and a zero width still gives 1.
    return {std::max(1, int(std::ceil(logical.width() * ratio))),
            std::max(1, int(std::ceil(logical.height() * ratio)))};
}

} // namespace

QRect fileThumbnailTarget(QSize fullSize, QSize boxSize) {
    return workset::filePictureTarget(fullSize, boxSize);
}

QRect fittedThumbnailTarget(QSize fullSize, QSize boxSize) {
    return workset::fittedTarget(fullSize, boxSize);
}

namespace {

int thumbnailSide(QSize boxSize, qreal ratio) {
    // The box's longer side in device pixels: 120 × 90 at 1.5 gives 180.
    return int(std::ceil(std::max(boxSize.width(), boxSize.height()) * ratio));
}

imaging::DecodeSizeFor fileThumbnailPixels(QSize boxSize, qreal ratio) {
    // A callback, because the target depends on the full size, which the decoder learns only from
    // the file.
    return [boxSize, ratio](QSize full) {
        return devicePixels(fileThumbnailTarget(full, boxSize).size(), ratio);
    };
}

} // namespace

std::optional<imaging::DecodedPicture> fileThumbnail(const QString& path, QSize boxSize, qreal ratio) {
    // An empty box asks for nothing.
    if (boxSize.isEmpty())
        return std::nullopt;
    auto found =
        imaging::thumbnailPicture(path, thumbnailSide(boxSize, ratio), fileThumbnailPixels(boxSize, ratio),
                                  &imaging::desktopThumbnails());
    if (!found)
        return std::nullopt;
    return std::move(found->picture);
}

std::optional<imaging::DecodedPicture> carriedFileThumbnail(const QString& path, QSize boxSize, qreal ratio) {
    if (boxSize.isEmpty())
        return std::nullopt;
    auto found =
        imaging::carriedThumbnail(path, thumbnailSide(boxSize, ratio), fileThumbnailPixels(boxSize, ratio),
                                  &imaging::desktopThumbnails());
    // Both the result and the value it holds must be set before its picture is taken.
    if (!found || !found.value())
        return std::nullopt;
    return std::move(found.value()->picture);
}

imaging::DecodedPicture fileThumbnailFrom(const QString& path, const imaging::DecodedPicture& shown,
                                          QSize boxSize, qreal ratio) {
    // Unlike the others, there is no empty-box check here and a picture is always returned.
    return imaging::thumbnailFromPicture(path, shown, thumbnailSide(boxSize, ratio),
                                         fileThumbnailPixels(boxSize, ratio), &imaging::desktopThumbnails())
        .picture;
}

std::optional<imaging::DecodedPicture> fittedThumbnail(const QByteArray& bytes, QSize boxSize, qreal ratio) {
    if (boxSize.isEmpty())
        return std::nullopt;
    // The file's own preview serves album photos too, in memory: nothing of a member is cached.
    if (const auto full = imaging::readPictureSize(bytes)) {
        const QSize pixels = devicePixels(fittedThumbnailTarget(full.value(), boxSize).size(), ratio);
        // The preview is asked for at the target's pixels; with none, the bytes are decoded in
        // full below, scaled by the same target.
        if (auto preview = imaging::embeddedPreview(bytes, pixels))
            return imaging::DecodedPicture{std::move(*preview), full.value()};
    }
    auto decoded = imaging::decodePicture(bytes, [boxSize, ratio](QSize full) {
        return devicePixels(fittedThumbnailTarget(full, boxSize).size(), ratio);
    });
    if (!decoded)
        return std::nullopt;
    return std::move(decoded).value();
}

QSize drawFilePicture(const QString& path, Canvas& box, DrawerMode mode) {
    box.clear();
    // Measure reads only the size, but the box is cleared all the same.
    if (mode == DrawerMode::Measure) {
        const auto size = imaging::readPictureSize(path);
        return size ? size.value() : QSize(0, 0);
    }
    const auto found = fileThumbnail(path, box.size(), box.devicePixelRatioF());
    if (!found)
        return {0, 0};
    // Placed by the full size rather than the decoded one, so a reduced decode fills the same
    // rectangle.
    box.drawImage(found->image, fileThumbnailTarget(found->fullSize, box.size()));
    return found->fullSize;
}

QString songFormatLabel(QStringView name) {
    const QString extension = names::songExtension(name);
    // ".oga" is Ogg audio: the name people know it by.
    if (extension == u".oga")
        return QStringLiteral("OGG");
    // The dot is dropped: ".flac" gives "FLAC", and an empty extension gives an empty label.
    return extension.mid(1).toUpper();
}

QImage kindIcon(workset::ItemKind kind, QStringView name, qreal ratio) {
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
        // Photos get a null image, which paintKindIcon skips.
        return {};
    }
    QImage image = pictures::image(icon, ratio);
    // The bands are left empty for their words, printed here at the screen's own ratio: a word
    // scaled with the picture to 1.25 or 1.5 smears.
    if (ratio > 0 && image.devicePixelRatio() != ratio) {
        const QSizeF logical = image.deviceIndependentSize();
        // The logical size is kept: an image of 40 logical pixels becomes 50 device pixels at
        // ratio 1.25.
        image = image.scaled((logical * ratio).toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        image.setDevicePixelRatio(ratio);
    }
    // Other items show this word.
    QString word = QStringLiteral("···");
    if (icon == Picture::MusicIcon)
        word = songFormatLabel(name);
    else if (icon == Picture::LyricsIcon)
        word = QStringLiteral("LRC");
    // These coordinates are logical pixels of the icon: the painter follows the image's device
    // pixel ratio.
    const QRectF band(4.5, 29.5, 31, 11);
    QFont font = heitiPixelFont(9, true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(band.adjusted(0, 0, 0, 0.5), Qt::AlignCenter, word);
    return image;
}

void paintKindIcon(Canvas& box, workset::ItemKind kind, QStringView name) {
    const QImage icon = kindIcon(kind, name, box.devicePixelRatioF());
    if (icon.isNull())
        return;
    const QSizeF size = icon.deviceIndependentSize();
    // Centred, and may start at a negative offset when the icon is larger than the box.
    const QPointF at((box.width() - size.width()) / 2.0, (box.height() - size.height()) / 2.0);
    box.drawImage(icon, QRectF(at, size));
}

void printCentred(Canvas& box, const QString& text, double y) {
    // A box 120 wide and a text 50 wide start the text at 35.
    box.setPrintPosition(QPointF((box.width() - box.textSize(text).width()) / 2, y));
    box.printText(text);
}

void printCaption(Canvas& box, const QString& text, double y) {
    const QColor ink = box.foreColor();
    const double x = (box.width() - box.textSize(text).width()) / 2;
    box.setForeColor(Qt::white);
    // The text is printed four times in white, one pixel to each side, then once in the saved ink
    // on top.
    for (const QPointF rim : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1)}) {
        box.setPrintPosition(QPointF(x, y) + rim);
        box.printText(text);
    }
    // The ink is put back, so the box's colour is left as it was found.
    box.setForeColor(ink);
    box.setPrintPosition(QPointF(x, y));
    box.printText(text);
}

} // namespace lyalbum::ui
