#include "WebpOrientation.h"

#include <QByteArray>
#include <QtEndian>

#include <libexif/exif-data.h>

#include <memory>

namespace lyalbum::imaging {

namespace {

struct ExifDataRelease {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};

// An EXIF chunk holds the TIFF structure itself; some writers put the JPEG's "Exif\0\0" before
// it, which libexif wants in either case.
int orientationOfExif(QByteArray exif) {
    static const QByteArray header("Exif\0\0", 6);
    if (!exif.startsWith(header))
        exif.prepend(header);
    std::unique_ptr<ExifData, ExifDataRelease> data(exif_data_new_from_data(
        reinterpret_cast<const unsigned char*>(exif.constData()), unsigned(exif.size())));
    if (!data)
        return 1;
    ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    if (!entry || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 || entry->size < 2)
        return 1;
    const int orientation = exif_get_short(entry->data, exif_data_get_byte_order(data.get()));
    return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

} // namespace

bool isWebpHead(QByteArrayView head) {
    return head.size() >= 12 && head.first(4) == QByteArrayView("RIFF") &&
           head.sliced(8, 4) == QByteArrayView("WEBP");
}

int webpOrientation(QIODevice& device) {
    if (!device.seek(0))
        return 1;
    const QByteArray head = device.read(12);
    if (!isWebpHead(head))
        return 1;
    // Chunks: a four-letter name, a little-endian length, the data padded to an even length.
    // A simple (lossy or lossless only) file is one chunk long and has no EXIF.
    constexpr qint64 kMostExif = qint64(1) << 20;
    for (int chunks = 0; chunks < 64; ++chunks) {
        const QByteArray chunk = device.read(8);
        if (chunk.size() < 8)
            return 1;
        const quint32 length = qFromLittleEndian<quint32>(chunk.constData() + 4);
        if (chunk.startsWith("EXIF")) {
            if (length > kMostExif)
                return 1;
            const QByteArray exif = device.read(length);
            return exif.size() == qsizetype(length) ? orientationOfExif(exif) : 1;
        }
        const qint64 next = device.pos() + length + (length & 1);
        if (next >= device.size() || !device.seek(next))
            return 1;
    }
    return 1;
}

} // namespace lyalbum::imaging
