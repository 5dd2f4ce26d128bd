#pragma once
// HEIF stills, as phones write them (HEIC) and as AVIF, through libheif: Qt reads neither. The
// picture comes up as the file's transforms say (rotation, mirroring, crop); an EXIF orientation
// inside a HEIF file is not applied on top, as the format prescribes. Neither codec can leave out
// detail while decoding, so a picture wanted smaller is decoded whole (costed first, see
// DecodeMemory.h) and then scaled; for
// thumbnails the file's own thumbnail item saves that (see heifThumbnail). libheif is a plugin
// (HeifPlugin.h) loaded with the first HEIF file; without it every HEIF file is NotRecognised.

#include "PictureDecode.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

namespace lyalbum::imaging {

// The most tiles a grid picture may have: each is decoded on its own, so a small file naming one
// tile tens of thousands of times would take half a minute.
inline constexpr int kMostHeifTiles = 2048;

// Whether bytes (the file's first 12 or more) begin a HEIF file: an "ftyp" box of a brand
// libheif knows. Decided by content, so a JPEG named ".heic" still goes to Qt.
bool isHeifHead(QByteArrayView head);

// As readPictureSize and decodePicture, for HEIF files: the upright size of the primary image,
// the picture decoded and scaled to the size sizeFor returns when it is smaller in both
// directions. A picture decoded at another size than the index says is kept at that size (never
// blown up) and sizeFor is asked again with it. NotRecognised (with libheif's reason) when the
// file does not decode, and before anything is decoded when the index promises a picture larger
// than kMostPictureBytes at four bytes a pixel or a grid of more than kMostHeifTiles tiles.
Result<QSize> readHeifSize(const QString& path);
Result<QSize> readHeifSize(const QByteArray& bytes);
Result<DecodedPicture> decodeHeif(const QString& path, const DecodeSizeFor& sizeFor);
Result<DecodedPicture> decodeHeif(const QByteArray& bytes, const DecodeSizeFor& sizeFor);

// The smallest thumbnail item of the primary image that covers needed (upright) and has the
// picture's shape, decoded upright; nothing when there is none. Reads only the file's index and
// that item, never the picture's own data.
std::optional<QImage> heifThumbnail(const QString& path, QSize needed);
std::optional<QImage> heifThumbnail(const QByteArray& bytes, QSize needed);

// The upright size and the thumbnail item that covers the size sizeFor asks for with it, from
// one read of the file's index (libheif reads the primary image's data with it).
struct HeifThumbnail {
    QSize fullSize;
    std::optional<QImage> image;
};
Result<HeifThumbnail> readHeifThumbnail(const QString& path, const DecodeSizeFor& sizeFor);

} // namespace lyalbum::imaging
