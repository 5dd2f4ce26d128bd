#pragma once
// The thumbnail cache the desktop shares ($XDG_CACHE_HOME/thumbnails, the freedesktop.org
// thumbnail standard): file managers and other viewers keep small pictures of photos there,
// named by the MD5 of the file's URI. A folder they have shown costs us no decoding, and what we
// store helps them. Only photos on disk go in: nothing of an album, which has no file URI and
// whose password members must never leave it.

#include <QDateTime>
#include <QImage>
#include <QString>

#include <optional>

namespace lyalbum::imaging {

class SharedThumbnails {
public:
    // "normal" holds pictures of at most 128 pixels a side, "large" 256.
    static constexpr int kNormalSide = 128;
    static constexpr int kLargeSide = 256;

    // root is the "thumbnails" folder; defaultRoot() the desktop's own.
    explicit SharedThumbnails(QString root);
    static QString defaultRoot();

    // The URI the cache knows a file by, and the cache file's name for it.
    static QString uriOf(const QString& path);
    static QString fileNameFor(const QString& uri);

    // The cached picture of the photo at path when one is there for this very file (its URI and
    // modification time recorded in the picture), from "normal" when side ≤ 128, else "large".
    std::optional<QImage> find(const QString& path, int side) const;
    // The photo's size as the cached picture records it (Thumb::Image::Width/Height), if it does.
    static QSize recordedPhotoSize(const QImage& cached);

    // Stores a picture of the photo at path made from picture (scaled to fit the folder's size,
    // never enlarged), with photoSize recorded. Written whole or not at all, mode 0600, in folders
    // of mode 0700. False when it could not be written (the cache is only a help).
    bool store(const QString& path, const QImage& picture, QSize photoSize, int side) const;

private:
    QString folderFor(int side) const;

    QString root_;
};

} // namespace lyalbum::imaging
