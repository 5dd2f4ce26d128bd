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
// Whether a symbolic link at the target is written through (the user's own settings may be kept
// that way) or refused (a folder others can write into, such as the lyrics library, where a
// planted link would have the program overwrite the file it points to).
enum class AtLink { Follow, Refuse };

// The whole file at once. False when anything failed; an old file is then left as it was.
bool writeFileAtomically(const QString& path, QByteArrayView bytes, AtLink atLink = AtLink::Follow);
// The same for a file that must not replace one: false, with the existing file untouched, when
// path exists (also when it appears while the bytes are written). A link at path or at the
// temporary name beside it, even one pointing nowhere, is refused.
bool writeNewFileAtomically(const QString& path, QByteArrayView bytes);

} // namespace lyalbum
