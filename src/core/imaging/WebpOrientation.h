#pragma once
// The EXIF orientation of a WebP picture. Qt's WebP reader decodes the pixels as stored and
// ignores the "EXIF" chunk of the extended format, where cameras and editors say how the picture
// is turned; it is read here (the chunk by its RIFF header, the tag by libexif) so the decoder can
// turn it upright as it does JPEGs and TIFFs.

#include <QByteArrayView>
#include <QIODevice>

namespace lyalbum::imaging {

// Whether head (the file's first 12 or more bytes) begins a WebP file.
bool isWebpHead(QByteArrayView head);

// The orientation 1–8 the picture's EXIF chunk gives, 1 when there is none. Reads the chunk
// headers from the device's start, seeking past the picture data.
int webpOrientation(QIODevice& device);

} // namespace lyalbum::imaging
