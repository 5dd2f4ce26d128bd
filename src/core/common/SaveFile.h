#pragma once
// Files the program rewrites go to a temporary file beside the target, which is renamed over the
// target only when every byte is on disk: a crash or a full disk never leaves a half-written file.

#include <QByteArray>
#include <QSaveFile>

namespace lyalbum {

// Opens without Qt's write buffer, so a short write (full disk) shows in write()'s result.
bool openForSave(QSaveFile& file);
// Renames the temporary file over the target only when the file on disk holds every byte written.
// Qt 6.4's commit alone does not notice a write that the disk cut short.
bool commitChecked(QSaveFile& file);
// The whole file at once. False when anything failed; an old file is then left as it was.
bool writeFileAtomically(const QString& path, QByteArrayView bytes);
// The same for a file that must not replace one: false, with the existing file untouched, when
// path exists (also when it appears while the bytes are written).
bool writeNewFileAtomically(const QString& path, QByteArrayView bytes);

} // namespace lyalbum
