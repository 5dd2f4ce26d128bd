#include "PictureDecode.h"

#include <QBuffer>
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

// Orientations 5 to 8 turn the picture by a quarter: the stored sides swap.
bool turnsQuarter(const QImageReader& reader) {
    return reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
}

Result<QSize> uprightSize(QImageReader& reader) {
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty())
        return notAPicture();
    return turnsQuarter(reader) ? stored.transposed() : stored;
}

Result<DecodedPicture> decodeWith(QImageReader& reader, const DecodeSizeFor& sizeFor) {
    const Result<QSize> full = uprightSize(reader);
    if (!full)
        return full.error();
    const QSize wanted = sizeFor ? sizeFor(full.value()) : QSize();
    // A reduced size is passed to the decoder in the stored orientation; libjpeg then leaves out
    // the detail it does not need and Qt scales the rest smoothly.
    if (wanted.isValid() && !wanted.isEmpty() && wanted.width() < full->width() &&
        wanted.height() < full->height())
        reader.setScaledSize(turnsQuarter(reader) ? wanted.transposed() : wanted);
    QImage image = reader.read();
    if (image.isNull())
        return notAPicture();
    return DecodedPicture{std::move(image), full.value()};
}

} // namespace

Result<QSize> readPictureSize(const QString& path) {
    if (!QFileInfo(path).isFile())
        return cannotOpen(path);
    QImageReader reader(path);
    return uprightSize(reader);
}

Result<QSize> readPictureSize(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return uprightSize(reader);
}

Result<DecodedPicture> decodePicture(const QString& path, const DecodeSizeFor& sizeFor) {
    if (!QFileInfo(path).isFile())
        return cannotOpen(path);
    QImageReader reader(path);
    return decodeWith(reader, sizeFor);
}

Result<DecodedPicture> decodePicture(const QByteArray& bytes, const DecodeSizeFor& sizeFor) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return decodeWith(reader, sizeFor);
}

Result<DecodedPicture> decodePictureAt(const QString& path, QSize size) {
    return decodePicture(path, [size](QSize) { return size; });
}

Result<DecodedPicture> decodePictureAt(const QByteArray& bytes, QSize size) {
    return decodePicture(bytes, [size](QSize) { return size; });
}

} // namespace lyalbum::imaging
