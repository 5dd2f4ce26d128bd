#include "AlbumReader.h"

#include "GbkText.h"
#include "ListScrambler.h"

#include "core/common/FileCopy.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>
#include <tuple>

namespace lyalbum::album {
namespace {

// A list record larger than this is not something the program writes; refusing it keeps a
// hostile file from making the reader take all memory.
constexpr qint64 kMaxListRecordSize = qint64(256) << 20;

Error cannotOpen(const QString& path) {
    return {ErrorKind::Io, QStringLiteral("无法打开文件：") + path};
}

QList<QByteArray> splitLines(const QByteArray& record) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < record.size()) {
        const qsizetype end = record.indexOf("\r\n", start);
        if (end < 0) {
            lines.append(record.mid(start)); // a last line without CR LF counts too
            break;
        }
        lines.append(record.mid(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::optional<QList<qint64>> parseBlockLengths(const QByteArray& line1) {
    const QList<QByteArray> pieces = line1.mid(qsizetype(sizeof kMemberMarker) - 1).split(' ');
    QList<qint64> lengths;
    lengths.reserve(pieces.size());
    for (const QByteArray& piece : pieces) {
        // Digits only: no sign, point, blank or tab. Eighteen digits cannot overflow 64 bits.
        if (piece.isEmpty() || piece.size() > 18 ||
            !std::all_of(piece.begin(), piece.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        lengths.append(piece.toLongLong());
    }
    return lengths;
}

} // namespace

Result<AlbumIndex> readAlbumIndex(QIODevice& album) {
    AlbumIndex index;
    index.fileSize = album.size();
    if (index.fileSize < kTrailerSize)
        return damaged();

    if (!album.seek(index.fileSize - 20))
        return damaged();
    const QByteArray digits = album.read(20);
    if (digits.size() != 20)
        return damaged();
    for (char c : digits) {
        if (c < '0' || c > '9')
            return notRecognised();
    }
    // Twenty digits can exceed 64 bits: anything past the file is damaged anyway.
    if (!digits.startsWith("00"))
        return damaged();
    index.listRecordPosition = digits.toLongLong();
    const qint64 recordStart = index.listRecordPosition - 1;
    const qint64 recordEnd = index.fileSize - kTrailerSize;
    if (index.listRecordPosition < 1 || recordStart > recordEnd)
        return damaged();
    if (recordEnd - recordStart > kMaxListRecordSize)
        return damaged();

    if (!album.seek(recordStart))
        return damaged();
    const QByteArray record = album.read(recordEnd - recordStart);
    if (record.size() != recordEnd - recordStart)
        return damaged();
    index.storedLines = splitLines(record);
    if (index.storedLines.isEmpty())
        return damaged();

    const QByteArray line1 = unscramble(index.storedLines[0], kListKey);
    if (!line1.startsWith(kMemberMarker))
        return notRecognised();
    const auto lengths = parseBlockLengths(line1);
    if (!lengths || lengths->isEmpty())
        return damaged();
    qint64 total = 0;
    for (qint64 length : *lengths) {
        if (length > index.fileSize - total)
            return damaged();
        total += length;
    }
    if (total != recordStart)
        return damaged();

    if (index.storedLines.size() > 1)
        index.itemCountLine = unscramble(index.storedLines[1], kListKey);
    if (index.storedLines.size() > 2)
        index.passwordLine = index.storedLines[2];
    if (!index.passwordLine.isEmpty()) {
        if (!looksLikeKeyRecord(index.passwordLine))
            return notRecognised(); // not a password of ours
        QByteArray boundParts;
        if (index.passwordLine.startsWith("LYK2 ")) {
            // The trailer's tag is fixed for these albums; the cover, the member count and
            // line 2 are bound into the key record.
            if (!album.seek(index.fileSize - kTrailerSize) ||
                album.read(4) != QByteArray("\x08\x00\x14\x00", 4))
                return damaged();
            const auto coverHash = coverHashOf(album, lengths->first());
            if (!coverHash)
                return damaged();
            boundParts = boundPartsOf(*coverHash, lengths->size() - 1, index.storedLines.value(1));
        }
        index.keyRecord = parseKeyRecord(index.passwordLine, boundParts);
        if (!index.keyRecord)
            return damaged();
        index.locked = true;
    }

    const qsizetype memberCount = lengths->size() - 1;
    if (index.storedLines.size() < 3 + memberCount)
        return damaged();
    index.coverLength = lengths->first();
    index.members.reserve(memberCount);
    qint64 offset = index.coverLength;
    for (qsizetype m = 1; m <= memberCount; ++m) {
        Member member;
        member.offset = offset;
        member.length = (*lengths)[m];
        member.plainLength = member.length;
        offset += member.length;
        if (index.hasPassword()) {
            // Names wait for the key; what can be checked without it is checked now.
            const auto plainLength = plainLengthOf(member.length);
            if (!plainLength || index.storedLines[2 + m].isEmpty())
                return damaged();
            member.plainLength = *plainLength;
        } else {
            const auto plain = decodeNumberList(index.storedLines[2 + m]);
            const auto fields = plain ? splitMemberLine(*plain) : std::nullopt;
            if (!fields)
                return damaged();
            std::tie(member.name, member.note) = *fields;
        }
        index.members.append(std::move(member));
    }
    return index;
}

Result<AlbumIndex> readAlbumIndex(const QString& albumPath) {
    QFile file(albumPath);
    if (!file.open(QIODevice::ReadOnly))
        return cannotOpen(albumPath);
    return readAlbumIndex(file);
}

Result<AlbumIndex> unlockIndex(AlbumIndex index, const AlbumKey& key) {
    if (!index.locked)
        return index;
    if (!key.isValid() || key.albumId != index.keyRecord->albumId)
        return lockedAlbum();
    for (qsizetype m = 1; m <= index.members.size(); ++m) {
        const auto plain = decryptMemberLine(key, static_cast<int>(m), index.storedLines[2 + m]);
        const auto fields = plain ? splitMemberLine(*plain) : std::nullopt;
        if (!fields)
            return damaged();
        std::tie(index.members[m - 1].name, index.members[m - 1].note) = *fields;
    }
    index.locked = false;
    return index;
}

Result<AlbumIndex> openAlbum(const QString& albumPath, const AlbumKey* key) {
    auto index = readAlbumIndex(albumPath);
    if (!index || !index->locked)
        return index;
    if (!key)
        return lockedAlbum();
    return unlockIndex(std::move(index).value(), *key);
}

Result<AlbumKey> unlockAlbum(const AlbumIndex& index, const SecureBytes& password) {
    if (!index.keyRecord)
        return Error{ErrorKind::InvalidInput, QStringLiteral("此相册没有密码。")};
    return unwrapKey(*index.keyRecord, password);
}

Result<qint64> copyMemberTo(QFileDevice& album, const AlbumIndex& index, int ordinal, QFileDevice& to,
                            const AlbumKey* key) {
    if (ordinal < 1 || ordinal > index.members.size())
        return Error{ErrorKind::InvalidInput, QStringLiteral("相册中没有第%1个文件。").arg(ordinal)};
    if (index.locked)
        return lockedAlbum();
    const Member& member = index.members[ordinal - 1];
    if (album.size() != index.fileSize)
        return damaged();
    if (index.hasPassword())
        return decryptBlock(album, member.offset, member.length, to, *key, ordinal);
    const qint64 copied = copyFileRange(album, member.offset, member.length, to);
    if (copied < 0)
        return Error{ErrorKind::Io, QStringLiteral("无法写入文件：") + to.errorString()};
    if (copied != member.length)
        return damaged();
    return copied;
}

Result<QByteArray> readMember(const QString& albumPath, const AlbumIndex& index, int ordinal,
                              const AlbumKey* key) {
    if (ordinal < 1 || ordinal > index.members.size())
        return Error{ErrorKind::InvalidInput, QStringLiteral("相册中没有第%1个文件。").arg(ordinal)};
    if (index.locked)
        return lockedAlbum();
    const Member& member = index.members[ordinal - 1];
    QFile file(albumPath);
    if (!file.open(QIODevice::ReadOnly))
        return cannotOpen(albumPath);
    if (file.size() != index.fileSize)
        return damaged();
    if (index.hasPassword()) {
        QByteArray bytes;
        bytes.reserve(member.plainLength);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        const auto decrypted = decryptBlock(file, member.offset, member.length, buffer, *key, ordinal);
        if (!decrypted)
            return decrypted.error();
        return bytes;
    }
    if (!file.seek(member.offset))
        return damaged();
    QByteArray bytes = file.read(member.length);
    if (bytes.size() != member.length)
        return damaged();
    return bytes;
}

Result<QByteArray> readMember(const QString& albumPath, int ordinal, const AlbumKey* key) {
    auto index = openAlbum(albumPath, key);
    if (!index)
        return index.error();
    return readMember(albumPath, index.value(), ordinal, key);
}

Result<QByteArray> readPasswordLine(const QString& albumPath) {
    auto index = readAlbumIndex(albumPath);
    if (!index)
        return index.error();
    return index->passwordLine;
}

} // namespace lyalbum::album
