#include "PictureDecode.h"

#include "DecodeMemory.h"
#include "ExifPreview.h"
#include "HeifPictures.h"
#include "JpegFrame.h"
#include "WebpOrientation.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>

namespace lyalbum::imaging {

namespace {

std::atomic<std::uint64_t> decodeCount{0};

Error notAPicture() {
    return Error{ErrorKind::NotRecognised, QStringLiteral("不认识的图片，无法显示。")};
}

Error tooLarge() {
    return Error{ErrorKind::NotRecognised, QStringLiteral("不认识的图片，无法显示。（图片太大）")};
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

// What a decode costs, from the header: the pixels the reader makes (every picture ends up in
// true colour, so at least four bytes each) and a JPEG's whole-picture coefficients; at its peak
// also a working copy of those pixels (a converted or turned copy, or the codec's own buffer that
// Qt copies from) and the picture scaled to the size asked for.
struct DecodeCost {
    qint64 picture = 0;
    qint64 peak = 0;
};

qint64 pixelBytes(QSize size, qint64 bytesPerPixel) {
    return qint64(size.width()) * size.height() * bytesPerPixel;
}

// The size Qt's JPEG reader has libjpeg decode at for storedWanted: 1/2, 1/4 or 1/8 of the
// picture when that still covers it.
QSize jpegReducedSize(QSize stored, QSize storedWanted) {
    const int ratio = std::min(stored.width() / std::max(1, storedWanted.width()),
                               stored.height() / std::max(1, storedWanted.height()));
    const int denominator = ratio >= 8 ? 8 : ratio >= 4 ? 4 : ratio >= 2 ? 2 : 1;
    return QSize((stored.width() + denominator - 1) / denominator,
                 (stored.height() + denominator - 1) / denominator);
}

std::optional<DecodeCost> decodeCost(QImageReader& reader, QIODevice& device, QSize storedWanted,
                                     bool reduced) {
    const QSize stored = reader.size();
    const qint64 bytesPerPixel = std::max(4, QImage::toPixelFormat(reader.imageFormat()).bitsPerPixel() / 8);
    qint64 coefficients = 0;
    QSize decoded = stored;
    if (reader.format() == "jpeg") {
        const qint64 at = device.pos();
        if (!device.seek(0))
            return std::nullopt;
        const std::optional<qint64> buffered = jpegCoefficientBytes(device);
        if (!device.seek(at))
            return std::nullopt;
        coefficients = buffered.value_or(0);
        if (reduced)
            decoded = jpegReducedSize(stored, storedWanted);
    }
    // Other readers that take a scaled size (PNG's) decode the whole picture and scale it after.
    const qint64 pixels = pixelBytes(decoded, bytesPerPixel);
    const qint64 wanted = reduced ? pixelBytes(storedWanted, 4) : 0;
    return DecodeCost{pixels + coefficients, 2 * pixels + coefficients + wanted};
}

Result<DecodedPicture> decodeWith(QImageReader& reader, QIODevice& device, const DecodeSizeFor& sizeFor,
                                  int orientation) {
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
    const bool readerScales = reduced && !isIndexed(reader.imageFormat());
    const std::optional<DecodeCost> cost = decodeCost(reader, device, storedWanted, readerScales);
    if (!cost)
        return notAPicture();
    // Costed before a pixel is allocated: refused when the header promises more than a photo may
    // take, else decoded once the decodes running leave room for it.
    if (cost->picture > kMostPictureBytes)
        return tooLarge();
    const DecodeMemory::Share share = DecodeMemory::shared().take(cost->peak);
    if (readerScales)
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
    decodeCount.fetch_add(1, std::memory_order_relaxed);
    const QByteArray head = headOf(path);
    if (isHeifHead(head))
        return decodeHeif(path, sizeFor);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return cannotOpen(path);
    QImageReader reader(&file);
    return decodeWith(reader, file, sizeFor, orientationBeyondReader(path, head));
}

Result<DecodedPicture> decodePicture(const QByteArray& bytes, const DecodeSizeFor& sizeFor) {
    decodeCount.fetch_add(1, std::memory_order_relaxed);
    if (isHeifHead(QByteArrayView(bytes).first(std::min<qsizetype>(bytes.size(), 64))))
        return decodeHeif(bytes, sizeFor);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const int orientation = orientationBeyondReader(bytes, buffer);
    buffer.seek(0);
    QImageReader reader(&buffer);
    return decodeWith(reader, buffer, sizeFor, orientation);
}

std::uint64_t picturesDecoded() {
    return decodeCount.load(std::memory_order_relaxed);
}

Result<DecodedPicture> decodePictureAt(const QString& path, QSize size) {
    return decodePicture(path, [size](QSize) { return size; });
}

Result<DecodedPicture> decodePictureAt(const QByteArray& bytes, QSize size) {
    return decodePicture(bytes, [size](QSize) { return size; });
}

} // namespace lyalbum::imaging
