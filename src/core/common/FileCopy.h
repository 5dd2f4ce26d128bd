#pragma once
// Copying a range of one file into another by streaming: albums hold members of any size, so a
// member is never read whole into memory.

#include <QFileDevice>

namespace lyalbum {

// Copies length bytes of from, starting at fromOffset, to the current end of to (which must be
// positioned at its end). Returns the number of bytes copied: less than length when from is
// shorter, −1 when reading or writing failed.
qint64 copyFileRange(QFileDevice& from, qint64 fromOffset, qint64 length, QFileDevice& to);

// Copies from fromOffset to the end of from.
qint64 copyToEnd(QFileDevice& from, qint64 fromOffset, QFileDevice& to);

} // namespace lyalbum
