#pragma once
// What libjpeg keeps besides the pixels while it decodes a JPEG. A progressive JPEG, or one whose
// first scan leaves out a component, is decoded from coefficients kept for the whole picture —
// two bytes a sample at full size, however small the picture is decoded — so a 431-byte header
// can ask for a gigabyte. Read from the markers before the first scan.

#include <QIODevice>
#include <QtGlobal>

#include <optional>

namespace lyalbum::imaging {

// The bytes of the whole-picture coefficient buffers the JPEG on device needs (0 when it is
// decoded scan line by scan line); nothing when device does not start a JPEG whose frame header
// reads. Reads from the device's current position.
std::optional<qint64> jpegCoefficientBytes(QIODevice& device);

} // namespace lyalbum::imaging
