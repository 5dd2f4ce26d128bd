#pragma once
// The picture of a photo on disk for a thumbnail box, fastest source first: the desktop's shared
// thumbnail cache when it holds this very file, else the preview the file carries (the camera's
// in the EXIF block, a HEIF file's thumbnail item), else
// the photo decoded reduced — which then goes into the cache for next time (and for the file
// manager). Album members never come here: they have no file URI and must not leave the album.

#include "PictureDecode.h"
#include "SharedThumbnails.h"

#include <optional>
#include <vector>

namespace lyalbum::imaging {

enum class ThumbnailSource { SharedCache, CameraPreview, Decoded, ShownPicture };

// The preview a photo carries, upright and covering needed: a HEIF file's thumbnail item
// (heifThumbnail), else the camera's EXIF preview (exifPreview); nothing when there is none.
std::optional<QImage> embeddedPreview(const QString& path, QSize needed);
std::optional<QImage> embeddedPreview(const QByteArray& bytes, QSize needed);

struct ThumbnailPicture {
    DecodedPicture picture; // picture.image covers the size asked for (or is the whole photo)
    ThumbnailSource source = ThumbnailSource::Decoded;
};

// sizeFor is asked once with the photo's full upright size for the pixels the thumbnail covers;
// boxSide is the longer side of the box in device pixels (which cache folder serves it). A null
// cache skips the cache both ways. Errors as decodePicture's. Safe to call from several threads
// at once, with one cache.
Result<ThumbnailPicture> thumbnailPicture(const QString& path, int boxSide, const DecodeSizeFor& sizeFor,
                                          const SharedThumbnails* cache);

// The same without decoding the photo: from the cache or the preview the file carries; nothing
// when neither has one.
Result<std::optional<ThumbnailPicture>> carriedThumbnail(const QString& path, int boxSide,
                                                         const DecodeSizeFor& sizeFor,
                                                         const SharedThumbnails* cache);
// The same from a picture of the photo decoded already (to be shown), scaled down and kept in the
// cache as a decoded one would be: a photo on show is not decoded a second time for its thumbnail.
ThumbnailPicture thumbnailFromPicture(const QString& path, const DecodedPicture& shown, int boxSide,
                                      const DecodeSizeFor& sizeFor, const SharedThumbnails* cache);

// The desktop's own cache, under XDG_CACHE_HOME.
const SharedThumbnails& desktopThumbnails();

} // namespace lyalbum::imaging
