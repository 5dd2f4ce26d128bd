// Feeds arbitrary bytes to the shared thumbnail cache's PNG text reader, as a file another program
// left in the cache: it must not crash, every key must be a NUL-free name, no text may be longer
// than the file (or, inflated, than the largest text kept), and the picture and the photo size it
// records must read without harm.

#include "core/imaging/PngTexts.h"
#include "core/imaging/SharedThumbnails.h"

#include <QImage>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lyalbum::imaging;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QHash<QByteArray, QByteArray> texts = readPngTexts(bytes);
    for (auto it = texts.begin(); it != texts.end(); ++it) {
        if (it.key().isEmpty() || it.key().contains('\0') || it.key().size() > bytes.size() ||
            it.value().size() > std::max(bytes.size(), kLargestPngText))
            std::abort();
    }
    // What find() does next with a file whose keys match and whose chunks fit: decode it and read
    // the recorded size.
    if (!texts.isEmpty() && pngChunksFit(bytes)) {
        QImage picture = QImage::fromData(bytes, "PNG");
        for (auto it = texts.begin(); it != texts.end(); ++it)
            picture.setText(QString::fromLatin1(it.key()), QString::fromLatin1(it.value()));
        const QSize recorded = SharedThumbnails::recordedPhotoSize(picture);
        if (recorded.isValid() && recorded.isEmpty())
            std::abort();
    }
    return 0;
}
