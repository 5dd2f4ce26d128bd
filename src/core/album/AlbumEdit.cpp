/*
 * Edits an album by writing a complete replacement through QSaveFile and committing it over the
 * old path. Renaming a member or rewrapping the key copies every byte before the list record and
 * writes a new list record with the old trailer. Adding or removing a password rebuilds the album
 * through rebuildAlbum, which encrypts or decrypts each member in turn. Both public entry points
 * read the index first and refuse a password album unless the key given carries the record's album
 * id.
 */
#include "AlbumEdit.h"
#include "core/common/FileErrors.h"

#include "AlbumFormat.h"
#include "AlbumReader.h"
#include "GbkText.h"
#include "core/common/FileCopy.h"
#include "core/common/SaveFile.h"

#include <QFile>

namespace lyalbum::album {
namespace {

Error writeFailed(const QString& path, const QString& reason) {
    return {ErrorKind::Io, QStringLiteral("无法更新相册文件：%1（%2）").arg(path, reason)};
}

// What a new key record for this album binds: its cover, member count and line 2 are kept.
std::optional<QByteArray> boundPartsFor(QFile& album, const AlbumIndex& index) {
    // This fails when the device holds fewer than coverLength bytes, and the caller then reports a
    // damaged album.
    const auto coverHash = coverHashOf(album, index.coverLength);
    if (!coverHash)
        return std::nullopt;
    return boundPartsOf(*coverHash, index.members.size(), index.storedLines.value(1));
}

// The first Z − 1 bytes of the album unchanged, then record and the same trailer.
Result<void> replaceListRecord(const QString& albumPath, QFile& album, const AlbumIndex& index,
                               const QByteArray& record) {
    // listRecordPosition is 1-based, so blocksEnd counts the bytes before the list record, which
    // are the cover and all stored blocks, copied verbatim.
    const qint64 blocksEnd = index.listRecordPosition - 1;
    QSaveFile rewritten(albumPath);
    if (!openForSave(rewritten))
        return writeFailed(albumPath, fileErrorCause(rewritten));
    if (copyFileRange(album, 0, blocksEnd, rewritten) != blocksEnd)
        return writeFailed(albumPath, fileErrorCause(rewritten));
    // The trailer keeps the old position, which still holds because every byte before the record
    // is unchanged.
    const QByteArray trailer = buildTrailer(index.listRecordPosition);
    if (rewritten.write(record) != record.size() || rewritten.write(trailer) != trailer.size())
        return writeFailed(albumPath, fileErrorCause(rewritten));
    // The read handle is closed before the commit renames the new file over the album's path.
    album.close();
    if (!commitChecked(rewritten))
        return writeFailed(albumPath, fileErrorCause(rewritten));
    return {};
}

// Writes every member anew, encrypted under newKey or plain, with the names and notes of index.
Result<void> rebuildAlbum(const QString& albumPath, QFile& album, const AlbumIndex& index,
                          const AlbumKey* oldKey, const AlbumKey* newKey, const QByteArray& keyRecord) {
    QSaveFile rebuilt(albumPath);
    if (!openForSave(rebuilt))
        return writeFailed(albumPath, fileErrorCause(rebuilt));
    if (copyFileRange(album, 0, index.coverLength, rebuilt) != index.coverLength)
        return writeFailed(albumPath, fileErrorCause(rebuilt));
    // These are stored lengths, cover first, for the lengths line. Each member's entry is what it
    // took in the new file, which changes once it is encrypted or decrypted.
    QList<qint64> lengths{index.coverLength};
    QByteArray memberLines; // each ended by CR LF
    for (int m = 1; m <= index.members.size(); ++m) {
        const Member member = index.members[m - 1];
        // The line number and the ordinal are both m. With newKey the line is encrypted and bound
        // to ordinal m; without it the line is plain.
        auto line = encodeMemberLine(m, member.name, member.note, m, newKey);
        if (!line)
            return damaged();
        memberLines += *line + "\r\n";
        const qint64 start = rebuilt.pos();
        if (newKey) {
            // Plain members go from the album straight into the secretstream.
            if (!album.seek(member.offset))
                return damaged();
            // This reads the album's bytes as they are, so it fits only an old album that is
            // plain, which is the one case in which changePassword passes newKey.
            const auto sealed = encryptBlock(album, member.length, rebuilt, *newKey, m);
            if (!sealed)
                return sealed.error();
        } else {
            // copyMemberTo gets oldKey to read the stored member, and the bytes are written plain.
            const auto copied = copyMemberTo(album, index, m, rebuilt, oldKey);
            if (!copied)
                return copied.error();
        }
        lengths.append(rebuilt.pos() - start);
    }
    // Line 2 is copied as it is stored.
    const QByteArray firstLines =
        storedLengthsLine(lengths) + "\r\n" + index.storedLines.value(1) + "\r\n" + keyRecord + "\r\n";
    // This is the list record's 1-based position, one past the cover and blocks: a cover of 100
    // with members of 50 and 70 gives 221.
    qint64 position = 1;
    for (qint64 length : lengths)
        position += length;
    const QByteArray trailer = buildTrailer(position);
    if (rebuilt.write(firstLines) != firstLines.size() || rebuilt.write(memberLines) != memberLines.size() ||
        rebuilt.write(trailer) != trailer.size())
        return writeFailed(albumPath, fileErrorCause(rebuilt));
    album.close();
    if (!commitChecked(rebuilt))
        return writeFailed(albumPath, fileErrorCause(rebuilt));
    return {};
}

} // namespace

Result<void> rewriteListRecord(const QString& albumPath, const MemberEdit& edit, const AlbumKey* key) {
    QFile album(albumPath);
    if (!album.open(QIODevice::ReadOnly))
        return Error{ErrorKind::Io, QStringLiteral("无法打开文件：") + albumPath};
    auto index = readAlbumIndex(album);
    if (!index)
        return index.error();
    if (index->hasPassword() && (!key || key->albumId != index->keyRecord->albumId))
        return lockedAlbum();
    if (edit.ordinal < 1 || edit.ordinal > index->members.size())
        return Error{ErrorKind::InvalidInput, QStringLiteral("相册中没有第%1个文件。").arg(edit.ordinal)};

    // The rewritten line carries its own line number, as albums always have; readers ignore it.
    const qsizetype lineIndex = 2 + edit.ordinal;
    auto memberLine = encodeMemberLine(lineIndex + 1, storableText(edit.name), storableText(edit.note),
                                       edit.ordinal, index->hasPassword() ? key : nullptr);
    if (!memberLine)
        return Error{ErrorKind::InvalidInput,
                     QStringLiteral("文件名或文字说明中有相册无法保存的字符：") + edit.name};
    return replaceListRecord(albumPath, album, index.value(),
                             index->storedLines.replacing(lineIndex, *memberLine));
}

Result<AlbumKey> changePassword(const QString& albumPath, const AlbumKey* key, const SecureBytes& newPassword,
                                KdfLimits limits) {
    QFile album(albumPath);
    if (!album.open(QIODevice::ReadOnly))
        return Error{ErrorKind::Io, QStringLiteral("无法打开文件：") + albumPath};
    auto read = readAlbumIndex(album);
    if (!read)
        return read.error();
    const bool hadPassword = read->hasPassword();
    if (hadPassword && (!key || key->albumId != read->keyRecord->albumId))
        return lockedAlbum();
    // The key unlocks a password album's index, so the rebuild has each member's name and note,
    // which are stored encrypted.
    auto index = hadPassword ? unlockIndex(std::move(read).value(), *key) : std::move(read);
    if (!index)
        return index.error();

    if (hadPassword && !newPassword.isEmpty()) {
        const auto bound = boundPartsFor(album, index.value());
        if (!bound)
            return damaged();
        const QByteArray keyRecord = formatKeyRecord(wrapKey(*key, newPassword, limits, *bound));
        // The new record is parsed back against the same bound parts before anything is written;
        // when that fails, the album is left untouched.
        if (!parseKeyRecord(keyRecord, *bound))
            return Error{ErrorKind::Io, QStringLiteral("内存不足，无法为相册加密码。")};
        const auto replaced =
            replaceListRecord(albumPath, album, index.value(), index->storedLines.replacing(2, keyRecord));
        if (!replaced)
            return replaced.error();
        return key->clone();
    }
    if (!hadPassword && newPassword.isEmpty())
        return AlbumKey{};

    AlbumKey newKey = hadPassword ? AlbumKey{} : newAlbumKey();
    QByteArray keyRecord;
    if (!hadPassword) {
        const auto bound = boundPartsFor(album, index.value());
        if (!bound)
            return damaged();
        keyRecord = formatKeyRecord(wrapKey(newKey, newPassword, limits, *bound));
        if (!parseKeyRecord(keyRecord, *bound))
            return Error{ErrorKind::Io, QStringLiteral("内存不足，无法为相册加密码。")};
    }
    const auto rebuilt =
        rebuildAlbum(albumPath, album, index.value(), key, hadPassword ? nullptr : &newKey, keyRecord);
    if (!rebuilt)
        return rebuilt.error();
    return newKey;
}

} // namespace lyalbum::album
