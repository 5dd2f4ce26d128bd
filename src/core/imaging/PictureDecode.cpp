#include "PictureDecode.h"

#include "ExifPreview.h"
#include "HeifPictures.h"
#include "WebpOrientation.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cstring>

namespace lyalbum::imaging {

namespace {

Error notAPicture() {
    return Error{ErrorKind::NotRecognised, QStringLiteral("不认识的图片，无法显示。")};
}

Error cannotOpen(const QString& path) {
    return Error{ErrorKind::Io, QStringLiteral("无法打开文件：") + path};
}

// The file's first bytes: enough to tell HEIF (which Qt cannot read) and WebP from the rest.
QByteArray headOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(64) : QByteArray();
}

// The orientation Qt's reader leaves out and this decoder applies itself: WebP's EXIF chunk. 1
// for every other format, whose reader turns the picture (setAutoTransform) or has no turn.
int orientationBeyondReader(QByteArrayView head, QIODevice& device) {
    return isWebpHead(head) ? webpOrientation(device) : 1;
}

int orientationBeyondReader(const QString& path, QByteArrayView head) {
    if (!isWebpHead(head))
        return 1;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? webpOrientation(file) : 1;
}

// Orientations 5 to 8 turn the picture by a quarter: the stored sides swap.
bool turnsQuarter(const QImageReader& reader, int orientation) {
    return orientation >= 5 || reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
}

Result<QSize> uprightSize(QImageReader& reader, int orientation) {
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty())
        return notAPicture();
    return turnsQuarter(reader, orientation) ? stored.transposed() : stored;
}

bool isIndexed(QImage::Format format) {
    return format == QImage::Format_Mono || format == QImage::Format_MonoLSB ||
           format == QImage::Format_Indexed8;
}

// Qt scales 1-bit and palette pictures by their index bytes: a solid green 1-bit PNG comes out as
// black-and-white noise and a palette's transparency is lost. Such pictures are made true colour
// before anything scales them, here or later (the thumbnail cache, the make's scaler).
QImage trueColour(const QImage& image) {
    if (!isIndexed(image.format()))
        return image;
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                         : QImage::Format_RGB32);
}

// A 1-bit or palette picture at a smaller size, in true colour. Its true-colour copy whole could
// be 32 times its own size, so a large one is first reduced a band at a time: each step × step
// block becomes one pixel, the few rows and columns past the last whole block (less than one
// pixel of the result) left out. The rest is scaled smoothly.
QImage scaledTrueColour(const QImage& picture, QSize size) {
    const int step = std::min(picture.width() / size.width(), picture.height() / size.height());
    if (step < 2)
        return trueColour(picture).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const int columns = picture.width() / step;
    const int rows = picture.height() / step;
    const QImage::Format format =
        picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    QImage blocks(columns, rows, format);
    for (int row = 0; row < rows; ++row) {
        const QImage band = trueColour(picture.copy(0, row * step, columns * step, step))
                                .scaled(columns, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(format);
        std::memcpy(blocks.scanLine(row), band.constScanLine(0), std::size_t(columns) * 4);
    }
    return blocks.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

Result<DecodedPicture> decodeWith(QImageReader& reader, const DecodeSizeFor& sizeFor, int orientation) {
    const Result<QSize> full = uprightSize(reader, orientation);
    if (!full)
        return full.error();
    const QSize wanted = sizeFor ? sizeFor(full.value()) : QSize();
    const bool reduced = wanted.isValid() && !wanted.isEmpty() && wanted.width() < full->width() &&
                         wanted.height() < full->height();
    const QSize storedWanted = turnsQuarter(reader, orientation) ? wanted.transposed() : wanted;
    // A reduced size is passed to the decoder in the stored orientation; libjpeg then leaves out
    // the detail it does not need and Qt scales the rest smoothly. A 1-bit or palette picture is
    // decoded whole and scaled here.
    if (reduced && !isIndexed(reader.imageFormat()))
        reader.setScaledSize(storedWanted);
    QImage image = reader.read();
    if (image.isNull())
        return notAPicture();
    if (isIndexed(image.format()))
        image = reduced && image.size() != storedWanted ? scaledTrueColour(image, storedWanted)
                                                        : trueColour(image);
    if (orientation != 1)
        image = uprightPreview(image, orientation);
    if (reduced && image.size() != wanted)
        image = image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return DecodedPicture{std::move(image), full.value()};
}

} // namespace

Result<QSize> readPictureSize(const QString& path) {
    if (!QFileInfo(path).isFile())
        return cannotOpen(path);
    const QByteArray head = headOf(path);
    if (isHeifHead(head))
        return readHeifSize(path);
    QImageReader reader(path);
    return uprightSize(reader, orientationBeyondReader(path, head));
}

Result<QSize> readPictureSize(const QByteArray& bytes) {
    if (isHeifHead(QByteArrayView(bytes).first(std::min<qsizetype>(bytes.size(), 64))))
        return readHeifSize(bytes);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const int orientation = orientationBeyondReader(bytes, buffer);
    buffer.seek(0);
    QImageReader reader(&buffer);
    return uprightSize(reader, orientation);
}

Result<DecodedPicture> decodePicture(const QString& path, const DecodeSizeFor& sizeFor) {
    if (!QFileInfo(path).isFile())
        return cannotOpen(path);
    const QByteArray head = headOf(path);
    if (isHeifHead(head))
        return decodeHeif(path, sizeFor);
    QImageReader reader(path);
    return decodeWith(reader, sizeFor, orientationBeyondReader(path, head));
}

Result<DecodedPicture> decodePicture(const QByteArray& bytes, const DecodeSizeFor& sizeFor) {
    if (isHeifHead(QByteArrayView(bytes).first(std::min<qsizetype>(bytes.size(), 64))))
        return decodeHeif(bytes, sizeFor);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const int orientation = orientationBeyondReader(bytes, buffer);
    buffer.seek(0);
    QImageReader reader(&buffer);
    return decodeWith(reader, sizeFor, orientation);
}

Result<DecodedPicture> decodePictureAt(const QString& path, QSize size) {
    return decodePicture(path, [size](QSize) { return size; });
}

Result<DecodedPicture> decodePictureAt(const QByteArray& bytes, QSize size) {
    return decodePicture(bytes, [size](QSize) { return size; });
}

} // namespace lyalbum::imaging
