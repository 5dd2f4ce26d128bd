/*
 * Picks a photo's thumbnail from the fastest source that covers the box. carriedThumbnail tries
 * the shared cache, then the preview the file carries, and thumbnailPicture decodes the photo
 * reduced only when neither gives a picture. Every picture made from the file is stored back into
 * the cache, sized for the cache folder that the box side selects (128 or 256).
 * thumbnailFromPicture does the same from a picture already decoded for showing. The only state
 * shared is the cache passed in; desktopThumbnails keeps one for the desktop's root.
 */
#include "Thumbnails.h"

#include "ExifPreview.h"
#include "HeifPictures.h"

#include <QFile>

#include <optional>

namespace lyalbum::imaging {

namespace {

// True when image reaches wanted in both sides, or is the whole photo. For example, a 160×120
// preview covers a wanted 150×100 but not 200×150, while a 100×80 photo's own 100×80 picture
// covers any box.
bool covers(const QImage& image, QSize wanted, QSize full) {
    // A picture as large as the photo itself covers any box.
    return (image.width() >= wanted.width() && image.height() >= wanted.height()) || image.size() == full;
}

// The photo's upright size and the preview it carries for the size sizeFor asks for: a HEIF
// file's index is read once for both.
struct Carried {
    // The photo's upright size.
    QSize full;
    // The carried preview; empty when the file carries none.
    std::optional<QImage> preview;
};

// Decides by the first 64 bytes. A HEIF file gets both values from one readHeifThumbnail call,
// which is handed sizeFor to choose its item. Any other file has its size read first, then its
// EXIF preview asked to cover sizeFor of that size. A file that cannot be opened is not taken as
// HEIF, so it goes the second way and gets readPictureSize's error.
Result<Carried> sizeAndPreview(const QString& path, const DecodeSizeFor& sizeFor) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && isHeifHead(file.peek(64))) {
        auto found = readHeifThumbnail(path, sizeFor);
        if (!found)
            return found.error();
        return Carried{found->fullSize, std::move(found->image)};
    }
    const auto fullSize = readPictureSize(path);
    if (!fullSize)
        return fullSize.error();
    return Carried{fullSize.value(), exifPreview(path, sizeFor(fullSize.value()))};
}

} // namespace

// Chooses between HEIF and EXIF by the first 64 bytes in the same way; a file that cannot be
// opened has no preview.
std::optional<QImage> embeddedPreview(const QString& path, QSize needed) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    if (isHeifHead(file.peek(64)))
        return heifThumbnail(path, needed);
    return exifPreview(path, needed);
}

// Looks at no more than 64 bytes, so a shorter array is passed whole rather than sliced past its
// end.
std::optional<QImage> embeddedPreview(const QByteArray& bytes, QSize needed) {
    if (isHeifHead(QByteArrayView(bytes).first(std::min<qsizetype>(bytes.size(), 64))))
        return heifThumbnail(bytes, needed);
    return exifPreview(bytes, needed);
}

namespace {

// Maps a box side to a cache folder side: 1 through 128 gives 128, anything larger gives 256.
int cacheSideFor(int side) {
    return side <= SharedThumbnails::kNormalSide ? SharedThumbnails::kNormalSide
                                                 : SharedThumbnails::kLargeSide;
}

// What goes into the cache is made for its folder's size, so that other programs can use it.
QSize cachedSize(QSize full, int side) {
    // For example, a 4000×3000 photo at side 200 uses folder side 256 and gives 256×192, while a
    // 100×50 photo stays 100×50 because boundedTo never lets it grow.
    const int cacheSide = cacheSideFor(side);
    return full.scaled(cacheSide, cacheSide, Qt::KeepAspectRatio).boundedTo(full);
}

} // namespace

Result<std::optional<ThumbnailPicture>> carriedThumbnail(const QString& path, int boxSide,
                                                         const DecodeSizeFor& sizeFor,
                                                         const SharedThumbnails* cache) {
    // A zero or negative box side counts as 1, which selects the normal folder.
    const int side = std::max(1, boxSide);
    if (cache) {
        // A cached picture is used only when the photo's size is known, from the picture's own
        // record or else read from the file, and the picture covers what sizeFor asks. Otherwise
        // the code goes on to the carried preview as if the cache held nothing.
        if (auto cached = cache->find(path, side)) {
            QSize full = SharedThumbnails::recordedPhotoSize(*cached);
            if (!full.isValid()) {
                const auto read = readPictureSize(path);
                full = read ? read.value() : QSize();
            }
            if (full.isValid()) {
                const QSize wanted = sizeFor ? sizeFor(full) : full;
                if (covers(*cached, wanted, full))
                    return std::optional<ThumbnailPicture>(
                        ThumbnailPicture{{std::move(*cached), full}, ThumbnailSource::SharedCache});
            }
        }
    }
    // With no sizeFor the whole upright size is asked for, as in the cache check above.
    auto carried = sizeAndPreview(path, [&](QSize full) { return sizeFor ? sizeFor(full) : full; });
    if (!carried)
        return carried.error();
    auto& preview = carried->preview;
    if (!preview)
        return std::optional<ThumbnailPicture>();
    const QSize full = carried->full;
    const QSize forCache = cachedSize(full, side);
    // The preview is stored only when it reaches the cache folder's size for the photo, so a small
    // camera preview never becomes a cache entry; a failed store is ignored.
    if (cache && preview->width() >= forCache.width() && preview->height() >= forCache.height())
        cache->store(path, *preview, full, side);
    return std::optional<ThumbnailPicture>(
        ThumbnailPicture{{std::move(*preview), full}, ThumbnailSource::CameraPreview});
}

Result<ThumbnailPicture> thumbnailPicture(const QString& path, int boxSide, const DecodeSizeFor& sizeFor,
                                          const SharedThumbnails* cache) {
    // An error, or a picture from the cache or the file's preview, ends the call here; only with
    // neither is the photo decoded.
    auto carried = carriedThumbnail(path, boxSide, sizeFor, cache);
    if (!carried)
        return carried.error();
    if (carried.value())
        return std::move(*carried.value());
    const int side = std::max(1, boxSide);
    // With a cache, the decode size is raised to at least the cache size and held to the full
    // size, so one decode serves both the box and the cache. For example, a wanted 100×75 of a
    // 4000×3000 photo at side 100 becomes 128×96.
    auto decoded = decodePicture(path, [&](QSize full) {
        const QSize wanted = sizeFor ? sizeFor(full) : full;
        return cache ? wanted.expandedTo(cachedSize(full, side)).boundedTo(full) : wanted;
    });
    if (!decoded)
        return decoded.error();
    // Stored without a size check, since the decode was already asked for at least the cache size.
    if (cache)
        cache->store(path, decoded->image, decoded->fullSize, side);
    return ThumbnailPicture{std::move(decoded).value(), ThumbnailSource::Decoded};
}

ThumbnailPicture thumbnailFromPicture(const QString& path, const DecodedPicture& shown, int boxSide,
                                      const DecodeSizeFor& sizeFor, const SharedThumbnails* cache) {
    const int side = std::max(1, boxSide);
    const QSize full = shown.fullSize;
    const QSize wanted = sizeFor ? sizeFor(full) : full;
    // Like thumbnailPicture, this asks for at least the cache size, but without bounding it to the
    // full size. The shown image is kept as it is when made is empty or made reaches it in both
    // sides; otherwise it is scaled to exactly made.
    const QSize made = cache ? wanted.expandedTo(cachedSize(full, side)) : wanted;
    // Never enlarged: a shown picture smaller than asked for is drawn stretched, as a whole one is.
    QImage image =
        made.isEmpty() || (made.width() >= shown.image.width() && made.height() >= shown.image.height())
            ? shown.image
            : shown.image.scaled(made, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The same rule as for a carried preview: the picture is stored only when it reaches the cache
    // folder's size for the photo.
    if (cache && image.width() >= cachedSize(full, side).width() &&
        image.height() >= cachedSize(full, side).height())
        cache->store(path, image, full, side);
    return ThumbnailPicture{{std::move(image), full}, ThumbnailSource::ShownPicture};
}

// One cache for the whole process, built on the first call at the desktop's default root; C++
// makes the initialization of a function-local static thread-safe.
const SharedThumbnails& desktopThumbnails() {
    static const SharedThumbnails cache(SharedThumbnails::defaultRoot());
    return cache;
}

} // namespace lyalbum::imaging
