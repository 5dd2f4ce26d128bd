// Feeds arbitrary bytes to the photo decoder the viewer, the thumbnails and scaling share: every
// format it reads (JPEG, PNG, BMP, WebP, TIFF through Qt; HEIC and AVIF through libheif) must
// decode or refuse without crashing, hanging or reading past the bytes, and a picture it returns
// is never empty.
// Seeds: fuzz/corpus-photo (a small file of each new format, with thumbnail items, EXIF
// orientation and alpha).

#include "core/imaging/PictureDecode.h"
#include "core/imaging/Thumbnails.h"

#include <QImageReader>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Headers may promise any size: keep what one input may allocate small.
    QImageReader::setAllocationLimit(64);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lyalbum::imaging;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    (void)readPictureSize(bytes);
    const auto whole = decodePicture(bytes);
    if (whole && (whole->image.isNull() || whole->fullSize.isEmpty()))
        std::abort();
    // At a shown size, as thumbnails and the picture area ask for it.
    const auto shown = decodePictureAt(bytes, QSize(7, 5));
    if (shown && shown->image.isNull())
        std::abort();
    (void)embeddedPreview(bytes, QSize(4, 4));
    return 0;
}
