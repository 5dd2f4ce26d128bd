#include "SaveFile.h"

#include <QFile>
#include <QFileInfo>

namespace lyalbum {

bool openForSave(QSaveFile& file) {
    return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

bool commitChecked(QSaveFile& file) {
    if (!file.flush() || file.size() != file.pos()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool writeFileAtomically(const QString& path, QByteArrayView bytes, AtLink atLink) {
    // QSaveFile writes through a link to the file it points to.
    if (atLink == AtLink::Refuse && QFileInfo(path).isSymLink())
        return false;
    QSaveFile file(path);
    if (!openForSave(file))
        return false;
    if (file.write(bytes.data(), bytes.size()) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return commitChecked(file);
}

bool writeNewFileAtomically(const QString& path, QByteArrayView bytes) {
    // exists() is false for a link pointing nowhere, which writing would create.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        return false;
    // Complete on disk under a name of its own first; QFile::rename never replaces a file.
    const QString part = path + QStringLiteral(".part");
    if (!writeFileAtomically(part, bytes, AtLink::Refuse))
        return false;
    if (QFile::rename(part, path))
        return true;
    QFile::remove(part);
    return false;
}

} // namespace lyalbum
