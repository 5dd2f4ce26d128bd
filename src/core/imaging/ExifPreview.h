#pragma once
// The small JPEG that cameras and phones keep in a photo's EXIF block (IFD1). For a thumbnail it
// saves decoding the photo at all: it is read from the first kilobytes of the file. libexif
// finds it; it is turned upright like the photo, and used only when it shows the whole photo (a
// letterboxed preview has its black bars cut away) at no less than the size it is drawn at.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

namespace lyalbum::imaging {

// The preview of the photo at path (or in bytes), upright; nothing when there is none, when it
// does not decode, when its shape is not the photo's (bars that are not black are not cut), or
// when it is smaller than needed (upright, in either direction).
std::optional<QImage> exifPreview(const QString& path, QSize needed);
std::optional<QImage> exifPreview(const QByteArray& bytes, QSize needed);

// The preview turned as EXIF orientation 1–8 says the photo is turned (other values: unchanged).
QImage uprightPreview(const QImage& stored, int orientation);

} // namespace lyalbum::imaging
