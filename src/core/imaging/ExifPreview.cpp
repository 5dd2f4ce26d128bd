#include "ExifPreview.h"

#include "JpegFrame.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <libexif/exif-data.h>
#include <libexif/exif-loader.h>

#include <cmath>
#include <memory>

namespace lyalbum::imaging {

namespace {

struct ExifDataRelease {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};
using ExifDataPtr = std::unique_ptr<ExifData, ExifDataRelease>;

struct ExifLoaderRelease {
    void operator()(ExifLoader* loader) const { exif_loader_unref(loader); }
};

// The loader stops reading once it holds the EXIF block; a photo without one is read only up to
// its first image data.
ExifDataPtr loadExif(QIODevice& device) {
    std::unique_ptr<ExifLoader, ExifLoaderRelease> loader(exif_loader_new());
    if (!loader)
        return nullptr;
    char chunk[4096];
    for (;;) {
        const qint64 read = device.read(chunk, sizeof chunk);
        if (read <= 0)
            break;
        if (!exif_loader_write(loader.get(), reinterpret_cast<unsigned char*>(chunk), unsigned(read)))
            break;
    }
    return ExifDataPtr(exif_loader_get_data(loader.get()));
}

int orientationOf(ExifData* data) {
    ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    if (!entry || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 || entry->size < 2)
        return 1;
    return exif_get_short(entry->data, exif_data_get_byte_order(data));
}

bool isDark(QRgb pixel) {
    return qGray(pixel) < 40;
}

// Whether every pixel of rect is dark: the bars a camera adds around a preview of another shape.
bool allDark(const QImage& image, const QRect& rect) {
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (!isDark(image.pixel(x, y)))
                return false;
    return true;
}

// The part of the preview that shows the photo: all of it when the shapes agree (2 % either way),
// the middle when dark bars fill the rest; nothing otherwise.
std::optional<QImage> withoutBars(const QImage& preview, QSize photo) {
    const double photoAspect = double(photo.width()) / photo.height();
    const double previewAspect = double(preview.width()) / preview.height();
    if (std::abs(previewAspect / photoAspect - 1) <= 0.02)
        return preview;
    QRect content;
    if (previewAspect > photoAspect) {
        const int width = int(std::lround(preview.height() * photoAspect));
        content = QRect((preview.width() - width) / 2, 0, width, preview.height());
    } else {
        const int height = int(std::lround(preview.width() / photoAspect));
        content = QRect(0, (preview.height() - height) / 2, preview.width(), height);
    }
    const QRect first = content.left() > 0 ? QRect(0, 0, content.left(), preview.height())
                                           : QRect(0, 0, preview.width(), content.top());
    const QRect second =
        content.left() > 0
            ? QRect(content.right() + 1, 0, preview.width() - content.right() - 1, preview.height())
            : QRect(0, content.bottom() + 1, preview.width(), preview.height() - content.bottom() - 1);
    // Leave a pixel at each bar's inner edge alone: the encoder blurs it into the picture.
    const auto inner = [&](QRect bar, bool before) {
        if (content.left() > 0)
            return before ? bar.adjusted(0, 0, -1, 0) : bar.adjusted(1, 0, 0, 0);
        return before ? bar.adjusted(0, 0, 0, -1) : bar.adjusted(0, 1, 0, 0);
    };
    if (first.isEmpty() || second.isEmpty() || !allDark(preview, inner(first, true)) ||
        !allDark(preview, inner(second, false)))
        return std::nullopt;
    return preview.copy(content);
}

// A camera's preview is a screen's worth at most; a header claiming more (or whole-picture
// coefficients of that much) is no preview, and is not decoded.
bool plausiblePreview(const QByteArray& jpeg) {
    constexpr qint64 kMostPreviewBytes = qint64(64) << 20;
    QBuffer buffer;
    buffer.setData(jpeg);
    buffer.open(QIODevice::ReadOnly);
    const std::optional<qint64> coefficients = jpegCoefficientBytes(buffer);
    buffer.seek(0);
    const QSize size = QImageReader(&buffer, "jpeg").size();
    return coefficients && size.isValid() &&
           qint64(size.width()) * size.height() * 4 + *coefficients <= kMostPreviewBytes;
}

std::optional<QImage> previewFrom(QIODevice& device, QSize needed) {
    // The photo's own size and turn from its header.
    QImageReader reader(&device);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty())
        return std::nullopt;
    if (!device.seek(0))
        return std::nullopt;
    const ExifDataPtr exif = loadExif(device);
    if (!exif || !exif->data || exif->size == 0)
        return std::nullopt;
    const int orientation = orientationOf(exif.get());
    const QByteArray jpeg(reinterpret_cast<const char*>(exif->data), qsizetype(exif->size));
    if (!plausiblePreview(jpeg))
        return std::nullopt;
    QImage preview = QImage::fromData(jpeg, "JPEG");
    if (preview.isNull())
        return std::nullopt;
    preview = uprightPreview(preview.convertToFormat(QImage::Format_RGB32), orientation);
    const QSize photo = orientation >= 5 && orientation <= 8 ? stored.transposed() : stored;
    auto whole = withoutBars(preview, photo);
    if (!whole || whole->width() < needed.width() || whole->height() < needed.height())
        return std::nullopt;
    return whole;
}

} // namespace

QImage uprightPreview(const QImage& stored, int orientation) {
    // As EXIF defines them: mirror and flip first, then a quarter turn clockwise.
    bool mirror = false;
    bool flip = false;
    bool quarter = false;
    switch (orientation) {
    case 2:
        mirror = true;
        break;
    case 3:
        mirror = flip = true;
        break;
    case 4:
        flip = true;
        break;
    case 5:
        flip = quarter = true;
        break;
    case 6:
        quarter = true;
        break;
    case 7:
        mirror = quarter = true;
        break;
    case 8:
        mirror = flip = quarter = true;
        break;
    default:
        break;
    }
    QImage image = (mirror || flip) ? stored.mirrored(mirror, flip) : stored;
    if (quarter)
        image = image.transformed(QTransform().rotate(90));
    return image;
}

std::optional<QImage> exifPreview(const QString& path, QSize needed) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return previewFrom(file, needed);
}

std::optional<QImage> exifPreview(const QByteArray& bytes, QSize needed) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return previewFrom(buffer, needed);
}

} // namespace lyalbum::imaging
