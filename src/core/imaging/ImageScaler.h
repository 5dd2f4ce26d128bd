#pragma once
// Scaling photos down to a longest side and saving them as JPEG, as album making and batch
// resize need it, plus the byte-count text shown beside file sizes.

#include "core/common/Result.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringView>

#include <functional>

namespace lyalbum::imaging {

inline constexpr int kJpegQuality = 90;

struct ScaleResult {
    bool saved = false;
    QString writtenPath;
    int usedMaxSide = 0; // the longer side of the written picture
};

struct ScaledImage {
    QImage image; // opaque, Format_RGB32, transparent parts laid over white
    int usedMaxSide = 0;
};

// The size a w × h picture gets when its longer side may be at most maxSide: never enlarged,
// width governs a square, the shorter side rounded to the nearest pixel (at least 1).
QSize scaledSizeFor(QSize source, int maxSide);

// Decodes sourcePath (any format QImageReader reads) straight into its scaled size, upright: a
// JPEG's EXIF orientation is applied and maxSide bounds the upright picture. A JPEG is decoded at
// a reduced size (libjpeg's DCT scaling) whenever that is still at least the target. Fails with
// Io when the file cannot be opened, NotRecognised when it does not decode, InvalidInput when
// maxSide < 1.
Result<ScaledImage> loadScaled(const QString& sourcePath, int maxSide);
// The same from a picture held in memory (an album member). name only appears in messages.
Result<ScaledImage> loadScaledFromBytes(const QByteArray& bytes, int maxSide, const QString& name = {});

// Whether a picture of this size keeps within maxSide already: scaling it would change nothing
// but its quality, so makes and batch resize take it as it is.
bool withinMaximum(QSize picture, int maxSide);

// The encoding a photo's name promises, for a scaled copy that keeps the name: "bmp" for ".bmp",
// "png" for ".png", "jpeg" for everything else.
QByteArray encodingForName(QStringView name);

// Writes image as a JPEG of the given quality through a temporary file renamed over targetPath,
// so a failure leaves neither a half-written file nor a changed old one.
Result<void> saveJpeg(const QImage& image, const QString& targetPath, int quality = kJpegQuality);
// The same in the encoding given ("jpeg" at kJpegQuality, "bmp", "png").
Result<void> savePicture(const QImage& image, const QString& targetPath, const QByteArray& encoding);

// The name a save to targetPath lands on: targetPath itself when it is free, otherwise the
// name without its last four characters (the extension) followed by "(1).jpg", "(2).jpg" …,
// the first that is free. isTaken defaults to "a file of that name exists".
QString nextFreeJpegName(const QString& targetPath);
QString nextFreeJpegName(const QString& targetPath, const std::function<bool(const QString&)>& isTaken);
// The same for a copy that keeps its own extension: "name.png", then "name(1).png", "name(2).png" …
QString nextFreeCopyName(const QString& targetPath);
QString nextFreeCopyName(const QString& targetPath, const std::function<bool(const QString&)>& isTaken);

// Scales sourcePath so that its longer side is at most maxSide and saves it as a JPEG of
// quality 90. An empty targetPath writes defaultTargetPath, replacing a file of that name;
// any other target never replaces a file (see nextFreeJpegName). A source that does not
// decode, or maxSide < 1, writes nothing.
// encoding is that of savePicture.
ScaleResult scaleAndSave(const QString& sourcePath, int maxSide, const QString& targetPath,
                         const QString& defaultTargetPath, const QByteArray& encoding = "jpeg");
// The same for a picture held in memory, so that a decrypted album member never has to be
// written out in plain before it is scaled.
ScaleResult scaleAndSaveBytes(const QByteArray& bytes, int maxSide, const QString& targetPath,
                              const QString& defaultTargetPath, const QByteArray& encoding = "jpeg");

// A byte count for display: ".00 B", "1023.00 B", "1.50 KB", "1.00 MB" …
QString formatSize(qint64 bytes);

} // namespace lyalbum::imaging
