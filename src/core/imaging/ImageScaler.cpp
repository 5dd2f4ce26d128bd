#include "ImageScaler.h"

#include "PictureDecode.h"

#include <QColorSpace>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <array>

namespace lyalbum::imaging {

namespace {

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The decoder's error, naming the file: the CLI prints it as it is.
Error namedError(const Error& error, const QString& name) {
    if (name.isEmpty())
        return error;
    if (error.kind == ErrorKind::Io)
        return {ErrorKind::Io, QStringLiteral("无法读取文件：%1").arg(shown(name))};
    return {error.kind, QStringLiteral("不认识的图片文件或文件被破坏：%1").arg(shown(name))};
}

// The saved picture is always 24-bit colour: transparent parts end up on white, grey and
// palette pictures become RGB, and no text blocks of the source travel along.
QImage onWhite(const QImage& image) {
    QImage canvas(image.size(), QImage::Format_RGB32);
    canvas.fill(Qt::white);
    if (image.colorSpace().isValid())
        canvas.setColorSpace(image.colorSpace());
    QPainter painter(&canvas);
    painter.drawImage(0, 0, image);
    return canvas;
}

// Decodes source (a path or bytes) straight into the size whose longer upright side is at most
// maxSide. The decoder reads the upright size from the header and then decodes a JPEG reduced
// (libjpeg's DCT scaling) to that size; the EXIF turn lands in the pixels, which matters because
// the JPEG writer writes no EXIF.
template <class Source>
Result<ScaledImage> decodeScaled(const Source& source, int maxSide, const QString& name) {
    if (maxSide < 1)
        return Error{ErrorKind::InvalidInput, QStringLiteral("最大尺寸必须是正整数。")};
    QSize target;
    Result<DecodedPicture> decoded = decodePicture(source, [&](QSize fullSize) {
        target = scaledSizeFor(fullSize, maxSide);
        return target;
    });
    if (!decoded)
        return namedError(decoded.error(), name);

    QImage image = std::move(decoded->image);
    // Decoded whole when only one side shrinks (a very thin picture): scale the rest here.
    if (image.size() != target)
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    ScaledImage result;
    result.usedMaxSide = std::max(target.width(), target.height());
    result.image = onWhite(image);
    return result;
}

// Through a temporary file renamed over targetPath: a failure leaves no half-written file.
Result<void> writePicture(const QImage& image, const QString& targetPath, const QByteArray& encoding,
                          int quality) {
    QSaveFile file(targetPath);
    if (!file.open(QIODevice::WriteOnly))
        return Error{ErrorKind::Io, QStringLiteral("无法写入文件：%1").arg(shown(targetPath))};
    QImageWriter writer(&file, encoding);
    if (encoding == "jpeg")
        writer.setQuality(quality);
    if (!writer.write(image)) {
        file.cancelWriting();
        return Error{ErrorKind::Io, QStringLiteral("无法写入文件：%1").arg(shown(targetPath))};
    }
    if (!file.commit())
        return Error{ErrorKind::Io, QStringLiteral("无法写入文件：%1").arg(shown(targetPath))};
    return {};
}

} // namespace

QSize scaledSizeFor(QSize source, int maxSide) {
    if (source.isEmpty() || maxSide < 1)
        return {};
    const bool portrait = source.width() < source.height();
    const qint64 longSide = portrait ? source.height() : source.width();
    const qint64 shortSide = portrait ? source.width() : source.height();
    if (longSide <= maxSide)
        return source;
    // Nearest whole pixel, halves up; never a zero-pixel side.
    const qint64 scaledShort = std::max<qint64>(1, (2 * maxSide * shortSide + longSide) / (2 * longSide));
    const int s = static_cast<int>(scaledShort);
    return portrait ? QSize(s, maxSide) : QSize(maxSide, s);
}

Result<ScaledImage> loadScaled(const QString& sourcePath, int maxSide) {
    return decodeScaled(sourcePath, maxSide, sourcePath);
}

Result<ScaledImage> loadScaledFromBytes(const QByteArray& bytes, int maxSide, const QString& name) {
    return decodeScaled(bytes, maxSide, name);
}

bool withinMaximum(QSize picture, int maxSide) {
    return picture.isValid() && std::max(picture.width(), picture.height()) <= maxSide;
}

QByteArray encodingForName(QStringView name) {
    if (name.endsWith(u".bmp", Qt::CaseInsensitive))
        return "bmp";
    if (name.endsWith(u".png", Qt::CaseInsensitive))
        return "png";
    return "jpeg";
}

Result<void> saveJpeg(const QImage& image, const QString& targetPath, int quality) {
    return writePicture(image, targetPath, "jpeg", quality);
}

Result<void> savePicture(const QImage& image, const QString& targetPath, const QByteArray& encoding) {
    return writePicture(image, targetPath, encoding, kJpegQuality);
}

QString nextFreeJpegName(const QString& targetPath) {
    return nextFreeJpegName(targetPath, [](const QString& path) { return QFileInfo::exists(path); });
}

QString nextFreeJpegName(const QString& targetPath, const std::function<bool(const QString&)>& isTaken) {
    if (!isTaken(targetPath))
        return targetPath;
    // The extension is taken to be the last four characters; a shorter file name loses only
    // its own characters, never a part of the folder.
    const qsizetype nameStart = targetPath.lastIndexOf(u'/') + 1;
    const QString stem = targetPath.chopped(std::min<qsizetype>(4, targetPath.size() - nameStart));
    for (qint64 n = 1;; ++n) {
        const QString candidate = stem + u'(' + QString::number(n) + QStringLiteral(").jpg");
        if (!isTaken(candidate))
            return candidate;
    }
}

QString nextFreeCopyName(const QString& targetPath) {
    return nextFreeCopyName(targetPath, [](const QString& path) { return QFileInfo::exists(path); });
}

QString nextFreeCopyName(const QString& targetPath, const std::function<bool(const QString&)>& isTaken) {
    if (!isTaken(targetPath))
        return targetPath;
    const qsizetype nameStart = targetPath.lastIndexOf(u'/') + 1;
    const qsizetype dot = targetPath.lastIndexOf(u'.');
    const qsizetype cut = dot > nameStart ? dot : targetPath.size();
    for (qint64 n = 1;; ++n) {
        const QString candidate =
            targetPath.left(cut) + u'(' + QString::number(n) + u')' + targetPath.mid(cut);
        if (!isTaken(candidate))
            return candidate;
    }
}

namespace {

ScaleResult saveScaled(const Result<ScaledImage>& scaled, const QString& targetPath,
                       const QString& defaultTargetPath, const QByteArray& encoding) {
    ScaleResult result;
    if (!scaled)
        return result;
    result.usedMaxSide = scaled->usedMaxSide;
    const QString path = targetPath.isEmpty() ? defaultTargetPath : nextFreeJpegName(targetPath);
    if (path.isEmpty() || !savePicture(scaled->image, path, encoding))
        return result;
    result.saved = true;
    result.writtenPath = path;
    return result;
}

} // namespace

ScaleResult scaleAndSave(const QString& sourcePath, int maxSide, const QString& targetPath,
                         const QString& defaultTargetPath, const QByteArray& encoding) {
    return saveScaled(loadScaled(sourcePath, maxSide), targetPath, defaultTargetPath, encoding);
}

ScaleResult scaleAndSaveBytes(const QByteArray& bytes, int maxSide, const QString& targetPath,
                              const QString& defaultTargetPath, const QByteArray& encoding) {
    return saveScaled(loadScaledFromBytes(bytes, maxSide), targetPath, defaultTargetPath, encoding);
}

QString formatSize(qint64 bytes) {
    static constexpr std::array<const char*, 11> units = {" B",  " KB", " MB", " GB", " TB", " PB",
                                                          " EB", " ZB", " YB", " NB", " DB"};
    const bool negative = bytes < 0;
    // Unsigned so that the smallest qint64 still has a magnitude.
    const quint64 magnitude =
        negative ? quint64(0) - static_cast<quint64>(bytes) : static_cast<quint64>(bytes);

    // A negative count is below 1024 already, so it stays in bytes.
    int k = 0;
    while (!negative && k < 6 && (magnitude >> (10 * (k + 1))) != 0) // 1024^6: the last power below 2^63
        ++k;
    const int shift = 10 * k;
    const quint64 mask = (quint64(1) << shift) - 1;

    // Two decimals by long division, exact for every 64-bit count, the third digit's half
    // rounding away from zero as the "#.00" pattern does.
    quint64 whole = magnitude >> shift;
    quint64 rest = magnitude & mask;
    quint64 hundredths = 0;
    for (int digit = 0; digit < 2; ++digit) {
        rest *= 10; // rest < 2^60, so this stays below 2^64
        hundredths = hundredths * 10 + (rest >> shift);
        rest &= mask;
    }
    if (shift > 0 && 2 * rest >= (quint64(1) << shift))
        ++hundredths;
    if (hundredths == 100) {
        ++whole;
        hundredths = 0;
    }

    QString text;
    if (negative)
        text += u'-';
    if (whole != 0)
        text += QString::number(whole);
    text += u'.' + QStringLiteral("%1").arg(hundredths, 2, 10, QLatin1Char('0')) + QLatin1String(units[k]);
    return text;
}

} // namespace lyalbum::imaging
