#pragma once
// What libjpeg keeps besides the pixels while it decodes a JPEG. A progressive JPEG, or one whose
// first scan leaves out a component, is decoded from coefficients kept for the whole picture —
// two bytes a sample at full size, however small the picture is decoded — so a 431-byte header
// can ask for a gigabyte. Read from the markers before the first scan.

#include <QByteArrayView>
#include <QIODevice>
#include <QtGlobal>

#include <optional>

namespace lyalbum::imaging {

// The bytes of the whole-picture coefficient buffers the JPEG on device needs (0 when it is
// decoded scan line by scan line); nothing when device does not start a JPEG whose frame header
// reads. Reads from the device's current position.
std::optional<qint64> jpegCoefficientBytes(QIODevice& device);

// How many bytes from a JPEG's start hold its header, the markers through the first scan's (what a
// decoder reads before it tells the size), as far as head tells: at most head's size when they are
// all in head, more when a segment runs past its end (then at least the next marker's place).
// Nothing when head does not start a JPEG or its markers do not read.
std::optional<qint64> jpegHeaderBytes(QByteArrayView head);

} // namespace lyalbum::imaging
