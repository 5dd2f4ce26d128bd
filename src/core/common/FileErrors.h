#pragma once
// The cause of a failed file operation in the program's words: a full disk, a file too large, no
// permission, a read-only disk… The system's own text (English) is kept for anything else.

#include <QFileDevice>
#include <QString>

namespace lyalbum {

QString fileErrorCause(int errnoValue);
// From the device's error text, which Qt takes from the system's; when the device recorded none
// (the bytes went around it), from errno, so call it straight after the failure.
QString fileErrorCause(const QFileDevice& file);

} // namespace lyalbum
