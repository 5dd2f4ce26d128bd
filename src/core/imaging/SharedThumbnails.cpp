/*
 * Reads and writes thumbnails in an on-disk cache keyed by file URI: the MD5 of a photo's absolute
 * file URI names a PNG in a normal or large folder under root_. find loads a cached PNG only when
 * its recorded URI and modification time still match the photo. It also copies the recorded photo
 * size onto the image, where recordedPhotoSize reads it back. store scales the picture to its
 * folder's limit, tags it with the same keys and writes it through a temporary file renamed into
 * place.
 */
#include "SharedThumbnails.h"

#include "PngTexts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageWriter>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>

#include <filesystem>
#include <system_error>

namespace lyalbum::imaging {

namespace {

// find and store must agree on these text keys; store writes all six, and find checks the URI and
// modification time.
const QString kUriKey = QStringLiteral("Thumb::URI");
const QString kMTimeKey = QStringLiteral("Thumb::MTime");
const QString kSizeKey = QStringLiteral("Thumb::Size");
const QString kWidthKey = QStringLiteral("Thumb::Image::Width");
const QString kHeightKey = QStringLiteral("Thumb::Image::Height");
const QString kSoftwareKey = QStringLiteral("Software");

// Whole seconds since the epoch, compared as text, so changes within the same second go unseen.
QString modificationTime(const QFileInfo& file) {
    return QString::number(file.lastModified().toSecsSinceEpoch());
}

// Makes each missing folder of path private to the user; folders already there are left as they are.
bool makePrivateFolder(const QString& path) {
    // Recurses up to the first existing ancestor and creates folders on the way back down; parent
    // == path stops the recursion at a root.
    if (QFileInfo(path).isDir())
        return true;
    const QString parent = QFileInfo(path).path();
    if (parent != path && !makePrivateFolder(parent))
        return false;
    // A failed mkdir still counts as success when the folder now exists, for instance when another
    // process made it meanwhile.
    return QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) ||
           QFileInfo(path).isDir();
}

} // namespace

SharedThumbnails::SharedThumbnails(QString root) : root_(std::move(root)) {}

QString SharedThumbnails::defaultRoot() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/thumbnails");
}

// Uses the absolute path, so relative and absolute spellings of one file map to the same entry.
QString SharedThumbnails::uriOf(const QString& path) {
    return QString::fromLatin1(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded());
}

// The name is 32 hex digits of the URI's UTF-8 MD5, followed by .png.
QString SharedThumbnails::fileNameFor(const QString& uri) {
    return QString::fromLatin1(QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Md5).toHex()) +
           QStringLiteral(".png");
}

// Sides up to kNormalSide share the normal folder and larger ones go to large; callers reject
// sides past kLargeSide first.
QString SharedThumbnails::folderFor(int side) const {
    return root_ + (side <= kNormalSide ? QStringLiteral("/normal") : QStringLiteral("/large"));
}

std::optional<QImage> SharedThumbnails::find(const QString& path, int side) const {
    const QFileInfo photo(path);
    // Nothing is read from the cache for a path that is not a regular file, or for a side past
    // kLargeSide.
    if (!photo.isFile() || side > kLargeSide)
        return std::nullopt;
    const QString uri = uriOf(path);
    QFile file(folderFor(side) + u'/' + fileNameFor(uri));
    // A cached picture is a few kilobytes; anything far larger is not one.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 4 * 1024 * 1024)
        return std::nullopt;
    const QByteArray png = file.readAll();
    // The keys are checked before any pixel is decoded: a picture of another file (or of an older
    // version of this one) costs no decoding.
    const auto texts = readPngTexts(png);
    // A missing key reads as empty, which never equals a URI or a time.
    if (QString::fromLatin1(texts.value(kUriKey.toLatin1())) != uri ||
        QString::fromLatin1(texts.value(kMTimeKey.toLatin1())) != modificationTime(photo))
        return std::nullopt;
    // Checked after the keys and before QImage::fromData, so a file whose chunk lengths overrun it
    // never reaches the PNG decoder.
    if (!pngChunksFit(png))
        return std::nullopt;
    QImage picture = QImage::fromData(png, "PNG");
    if (picture.isNull())
        return std::nullopt;
    // The texts came from the raw bytes, so width and height are set on the image for
    // recordedPhotoSize; an absent key sets an empty text.
    for (const QString& key : {kWidthKey, kHeightKey})
        picture.setText(key, QString::fromLatin1(texts.value(key.toLatin1())));
    picture.setText(kUriKey, uri);
    return picture;
}

QSize SharedThumbnails::recordedPhotoSize(const QImage& cached) {
    bool wide = false;
    bool high = false;
    const QSize size(cached.text(kWidthKey).toInt(&wide), cached.text(kHeightKey).toInt(&high));
    // A non-numeric or zero width or height gives an invalid QSize.
    return wide && high && !size.isEmpty() ? size : QSize();
}

bool SharedThumbnails::store(const QString& path, const QImage& picture, QSize photoSize, int side) const {
    const QFileInfo file(path);
    if (!file.isFile() || picture.isNull() || side > kLargeSide)
        return false;
    const int limit = side <= kNormalSide ? kNormalSide : kLargeSide;
    // Only scaled down, keeping the aspect ratio, so a 1000 × 500 picture becomes limit × limit/2.
    QImage thumbnail = picture.width() > limit || picture.height() > limit
                           ? picture.scaled(limit, limit, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                           : picture;
    const QString uri = uriOf(path);
    thumbnail.setText(kUriKey, uri);
    thumbnail.setText(kMTimeKey, modificationTime(file));
    thumbnail.setText(kSizeKey, QString::number(file.size()));
    // When the photo size is unknown, the keys are left out, and recordedPhotoSize later returns
    // an invalid size.
    if (photoSize.isValid()) {
        thumbnail.setText(kWidthKey, QString::number(photoSize.width()));
        thumbnail.setText(kHeightKey, QString::number(photoSize.height()));
    }
    thumbnail.setText(kSoftwareKey, QStringLiteral("lyalbum"));

    const QString folder = folderFor(side);
    if (!makePrivateFolder(folder))
        return false;
    // Written beside its place (mode 0600, as QTemporaryFile makes it) and renamed over it: a
    // reader never sees half a picture.
    QTemporaryFile temporary(folder + QStringLiteral("/lyalbum-XXXXXX.png"));
    if (!temporary.open())
        return false;
    QImageWriter writer(&temporary, "png");
    if (!writer.write(thumbnail) || !temporary.flush())
        return false;
    const QString target = folder + u'/' + fileNameFor(uri);
    std::error_code error;
    // Renaming over the target replaces any existing entry; on failure the temporary file is still
    // removed when it goes out of scope.
    std::filesystem::rename(std::filesystem::path(temporary.fileName().toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), error);
    if (error)
        return false;
    // The file now lives at target, so the temporary's destructor must not delete it.
    temporary.setAutoRemove(false);
    return true;
}

} // namespace lyalbum::imaging
