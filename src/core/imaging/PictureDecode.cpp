#include "PictureDecode.h"

#include "ExifPreview.h"
#include "HeifPictures.h"
#include "WebpOrientation.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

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

Result<DecodedPicture> decodeWith(QImageReader& reader, const DecodeSizeFor& sizeFor, int orientation) {
    const Result<QSize> full = uprightSize(reader, orientation);
    if (!full)
        return full.error();
    const QSize wanted = sizeFor ? sizeFor(full.value()) : QSize();
    // A reduced size is passed to the decoder in the stored orientation; libjpeg then leaves out
    // the detail it does not need and Qt scales the rest smoothly.
    if (wanted.isValid() && !wanted.isEmpty() && wanted.width() < full->width() &&
        wanted.height() < full->height())
        reader.setScaledSize(turnsQuarter(reader, orientation) ? wanted.transposed() : wanted);
    QImage image = reader.read();
    if (image.isNull())
        return notAPicture();
    if (orientation != 1)
        image = uprightPreview(image, orientation);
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
