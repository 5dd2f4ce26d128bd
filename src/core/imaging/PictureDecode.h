#pragma once
// Decoding photos at the size they are shown at. A 4000 × 3000 JPEG drawn into a 97-pixel
// thumbnail or an 800 × 600 picture area needs only a fraction of its pixels: libjpeg can leave
// out the fine detail while decoding (scale 1/2, 1/4, 1/8), which saves most of the work. Only
// when the picture is wanted at its full size (or larger) is it decoded whole.
//
// Photos come up the right way: the EXIF orientation of a JPEG or WebP, a TIFF's orientation and
// a HEIF file's transforms are applied, and every size here (the full size reported, the size
// asked for) is the upright one — for orientations 5 to 8 the stored width and height are swapped.
//
// Qt reads JPEG, PNG, BMP and, through its image-format plugins, WebP and TIFF; HEIC and AVIF
// (told by their content, not their name) go to libheif (HeifPictures.h).

#include "core/common/Result.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>

namespace lyalbum::imaging {

struct DecodedPicture {
    QImage image;   // upright; at the size asked for, or at the full size (see decodePicture)
    QSize fullSize; // the whole picture's upright size in pixels
};

// Chooses the size to decode at once the picture's full upright size is known (read from the
// file's header, before any pixel is decoded). An empty or invalid size asks for the full picture.
using DecodeSizeFor = std::function<QSize(QSize fullSize)>;

// The upright pixel size of a picture, from its header alone. Io when the file cannot be opened,
// NotRecognised when it is not a picture Qt can read.
Result<QSize> readPictureSize(const QString& path);
Result<QSize> readPictureSize(const QByteArray& bytes);

// Decodes a picture from a file, or from bytes held in memory (an album member: nothing is
// written to disk). sizeFor is asked once with the full upright size; when the size it returns
// is smaller than the full size in both directions the picture is decoded reduced and scaled to
// exactly that size; otherwise (larger, equal, empty, or no sizeFor) it is decoded whole and the
// image has the full size — the caller stretches it when drawing.
// Io when the file cannot be opened; NotRecognised when the bytes do not decode, or, before any
// pixel is decoded, when the header promises more than a photo may take (DecodeMemory.h). A decode
// waits while those running beside it hold the memory it needs.
Result<DecodedPicture> decodePicture(const QString& path, const DecodeSizeFor& sizeFor = {});
Result<DecodedPicture> decodePicture(const QByteArray& bytes, const DecodeSizeFor& sizeFor = {});

// Pictures decoded from their pixels (not headers) since the program started, by any thread: how
// tests and benchmarks see a photo decoded twice.
std::uint64_t picturesDecoded();

// Shorthand for a size known in advance (empty: the full picture).
Result<DecodedPicture> decodePictureAt(const QString& path, QSize size);
Result<DecodedPicture> decodePictureAt(const QByteArray& bytes, QSize size);

} // namespace lyalbum::imaging
