#include "AlbumEdit.h"

#include "AlbumFormat.h"
#include "AlbumReader.h"
#include "core/common/FileCopy.h"

#include "core/common/SaveFile.h"
#include <QFile>

namespace lyalbum::album {
namespace {

Error writeFailed(const QString& path, const QString& reason) {
    return {ErrorKind::Io, QStringLiteral("无法更新相册文件：%1（%2）").arg(path, reason)};
}

} // namespace

Result<void> rewriteListRecord(const QString& albumPath, const MemberEdit& edit) {
    QFile album(albumPath);
    if (!album.open(QIODevice::ReadOnly))
        return Error{ErrorKind::Io, QStringLiteral("无法打开文件：") + albumPath};
    auto index = readAlbumIndex(album);
    if (!index)
        return index.error();
    if (edit.ordinal < 1 || edit.ordinal > index->members.size())
        return Error{ErrorKind::InvalidInput, QStringLiteral("相册中没有第%1个文件。").arg(edit.ordinal)};

    // The rewritten line carries its own line number, as albums always have; readers ignore it.
    const qsizetype lineIndex = 2 + edit.ordinal;
    auto memberLine = encodeMemberLine(lineIndex + 1, storableText(edit.name), storableText(edit.note));
    if (!memberLine)
        return Error{ErrorKind::InvalidInput,
                     QStringLiteral("文件名或文字说明中有相册无法保存的字符：") + edit.name};

    QList<QByteArray> lines = index->storedLines;
    lines[lineIndex] = *memberLine;
    if (edit.passwordLine)
        lines[2] = *edit.passwordLine;
    QByteArray record;
    for (const QByteArray& line : lines)
        record += line + "\r\n";

    const qint64 blocksEnd = index->listRecordPosition - 1;
    QSaveFile rewritten(albumPath);
    if (!openForSave(rewritten))
        return writeFailed(albumPath, rewritten.errorString());
    if (copyFileRange(album, 0, blocksEnd, rewritten) != blocksEnd)
        return writeFailed(albumPath, rewritten.errorString());
    const QByteArray trailer = buildTrailer(index->listRecordPosition);
    if (rewritten.write(record) != record.size() || rewritten.write(trailer) != trailer.size())
        return writeFailed(albumPath, rewritten.errorString());
    album.close();
    if (!commitChecked(rewritten))
        return writeFailed(albumPath, rewritten.errorString());
    return {};
}

} // namespace lyalbum::album
