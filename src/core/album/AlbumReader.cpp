/*
 * Reads an album's index from the end of the file. The trailer's twenty digits locate the list
 * record, whose scrambled first line gives block lengths that must add up exactly to the record's
 * start, and the next lines give the item count, the password line and one line per member.
 * Without a password, names and notes are decoded at once. With one, the index stays locked until
 * unlockIndex decrypts the member lines with a key obtained from unlockAlbum. openAlbum chains
 * these steps, and copyMemberTo and readMember then read blocks through the member table after
 * checking that the file size still matches the index.
 */
#include "AlbumReader.h"
#include "core/common/FileErrors.h"

#include "GbkText.h"
#include "ListScrambler.h"

#include "core/common/FileCopy.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>
#include <numeric>

namespace lyalbum::album {
namespace {

// A list record larger than this is not something the program writes; refusing it keeps a
// hostile file from making the reader take all memory.
constexpr qint64 kMaxListRecordSize = qint64(256) << 20;

Error cannotOpen(const QFile& file) {
    return {ErrorKind::Io,
            QStringLiteral("无法打开文件：%1（%2）").arg(file.fileName(), fileErrorCause(file))};
}

// The list record whole, in one buffer of its size: nothing beside it is held while it is read.
std::optional<QByteArray> readRecord(QIODevice& album, qint64 size) {
    // read may return fewer bytes than asked, so it loops; a result of zero or less, from end of
    // file or an error, gives nothing.
    QByteArray record(size, Qt::Uninitialized);
    for (qint64 done = 0; done < size;) {
        const qint64 got = album.read(record.data() + done, size - done);
        if (got <= 0)
            return std::nullopt;
        done += got;
    }
    return record;
}

std::optional<QList<qint64>> parseBlockLengths(QByteArrayView line1) {
    QList<qint64> lengths;
    // The caller has already checked that line1 starts with the marker; sizeof counts the
    // terminating NUL, hence the minus one.
    const QByteArrayView all = line1.sliced(qsizetype(sizeof kMemberMarker) - 1);
    // Each piece runs up to the next blank. A doubled or trailing blank, or nothing at all after
    // the marker, yields an empty piece and the whole line is refused. "10 20" gives {10, 20}.
    for (qsizetype start = 0; start <= all.size();) {
        const qsizetype blank = all.indexOf(' ', start);
        const qsizetype end = blank < 0 ? all.size() : blank;
        const QByteArrayView piece = all.sliced(start, end - start);
        start = end + 1;
        // Digits only: no sign, point, blank or tab. Eighteen digits cannot overflow 64 bits.
        if (piece.isEmpty() || piece.size() > 18 ||
            !std::all_of(piece.begin(), piece.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        lengths.append(piece.toLongLong());
        if (blank < 0)
            break;
    }
    return lengths;
}

} // namespace

Result<AlbumIndex> readAlbumIndex(QIODevice& album) {
    AlbumIndex index;
    index.fileSize = album.size();
    if (index.fileSize < kTrailerSize)
        return damaged();

    // The last 20 bytes are the position digits; the four bytes before them are the trailer's tag.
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
    // The "00" prefix leaves at most 18 significant digits, so the conversion fits in 64 bits.
    index.listRecordPosition = digits.toLongLong();
    // The position is 1-based: position 1121 means the record begins at byte offset 1120 and runs
    // up to the start of the trailer.
    const qint64 recordStart = index.listRecordPosition - 1;
    const qint64 recordEnd = index.fileSize - kTrailerSize;
    if (index.listRecordPosition < 1 || recordStart > recordEnd)
        return damaged();
    if (recordEnd - recordStart > kMaxListRecordSize)
        return damaged();

    if (recordEnd == recordStart)
        return damaged(); // no line at all
    // The marker is checked from the first bytes, before anything of the size of the record is read.
    if (!album.seek(recordStart))
        return damaged();
    const QByteArray head = album.read(std::min<qint64>(16, recordEnd - recordStart));
    if (!unscramble(head, kListKey).startsWith(kMemberMarker))
        return notRecognised();
    // Reading the head moved the position, and readRecord reads from wherever the device stands,
    // so the seek back is needed.
    if (!album.seek(recordStart))
        return damaged();
    auto record = readRecord(album, recordEnd - recordStart);
    if (!record)
        return damaged();

    const qsizetype firstEnd = record->indexOf("\r\n");
    const QByteArray line1 =
        unscramble(QByteArrayView(*record).first(firstEnd < 0 ? record->size() : firstEnd), kListKey);
    if (!line1.startsWith(kMemberMarker))
        return notRecognised();
    auto lengths = parseBlockLengths(line1);
    if (!lengths || lengths->isEmpty())
        return damaged();
    qint64 total = 0;
    // Each length is compared with what remains before it is added, so the running total cannot
    // overflow. Lengths {1000, 50, 70} require the record to start at offset 1120: the cover and
    // the members fill exactly the bytes before it.
    for (qint64 length : *lengths) {
        if (length > index.fileSize - total)
            return damaged();
        total += length;
    }
    if (total != recordStart)
        return damaged();

    // Lines past the last member line are kept in the record but never looked at.
    const qsizetype memberCount = lengths->size() - 1;
    index.storedLines = StoredLines(std::move(record).value(), 3 + memberCount);
    if (index.storedLines.size() > 1)
        index.itemCountLine = unscramble(index.storedLines.view(1), kListKey);
    if (index.storedLines.size() > 2)
        index.passwordLine = index.storedLines[2];
    // A non-empty third line marks a password album; any such line must parse as a key record, or
    // the album is refused.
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

    if (index.storedLines.size() < 3 + memberCount)
        return damaged();
    index.coverLength = lengths->first();
    if (index.hasPassword()) {
        // Names wait for the key; what can be checked without it is checked now.
        for (qsizetype m = 1; m <= memberCount; ++m) {
            if (!plainLengthOf((*lengths)[m]) || index.storedLines.view(2 + m).isEmpty())
                return damaged();
        }
    }
    // The lengths become where each block ends, in place: the member table keeps them.
    std::partial_sum(lengths->begin(), lengths->end(), lengths->begin());
    index.members = MemberTable(std::move(*lengths), index.hasPassword());
    if (!index.hasPassword()) {
        // One converter and two buffers serve every line: a list record can name millions.
        GbkDecoder decoder;
        QByteArray plain;
        for (qsizetype m = 1; m <= memberCount; ++m) {
            if (!decodeNumberListInto(index.storedLines.view(2 + m), plain))
                return damaged();
            const auto fields = splitMemberLineUtf8(decoder.toUtf8(plain));
            if (!fields)
                return damaged();
            index.members.appendNameAndNote(fields->first, fields->second);
        }
    }
    index.members.squeeze();
    return index;
}

Result<AlbumIndex> readAlbumIndex(const QString& albumPath) {
    QFile file(albumPath);
    if (!file.open(QIODevice::ReadOnly))
        return cannotOpen(file);
    return readAlbumIndex(file);
}

// The index is taken by value and returned unchanged when already unlocked. A key made for another
// album is refused as locked rather than as damaged.
Result<AlbumIndex> unlockIndex(AlbumIndex index, const AlbumKey& key) {
    if (!index.locked)
        return index;
    if (!key.isValid() || key.albumId != index.keyRecord->albumId)
        return lockedAlbum();
    // Names are appended in member order, so the table starts empty.
    index.members.clearNamesAndNotes();
    GbkDecoder decoder;
    for (qsizetype m = 1; m <= index.members.size(); ++m) {
        // Member m is decrypted with ordinal m, the same ordinal encodeMemberLine sealed it with;
        // any line that fails makes the whole album damaged.
        const auto plain = decryptMemberLine(key, static_cast<int>(m), index.storedLines.view(2 + m));
        const auto fields = plain ? splitMemberLineUtf8(decoder.toUtf8(*plain)) : std::nullopt;
        if (!fields)
            return damaged();
        index.members.appendNameAndNote(fields->first, fields->second);
    }
    index.members.squeeze();
    index.locked = false;
    return index;
}

// An album without a password is returned as read and any key is ignored; a locked album with no
// key gives lockedAlbum.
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

// The size check turns a file changed since the index was read into damage, before any offset from
// the table is used.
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
    // A negative count is a write failure on the target; a short count means the album ended
    // before the block did.
    const qint64 copied = copyFileRange(album, member.offset, member.length, to);
    if (copied < 0)
        return Error{ErrorKind::Io, QStringLiteral("无法写入文件：") + fileErrorCause(to)};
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
        return cannotOpen(file);
    if (file.size() != index.fileSize)
        return damaged();
    if (index.hasPassword()) {
        QByteArray bytes;
        // The buffer grows to the member's plain length; decrypted bytes are appended through the
        // QBuffer.
        bytes.reserve(member.plainLength);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        const auto decrypted = decryptBlock(file, member.offset, member.length, buffer, *key, ordinal);
        if (!decrypted)
            return decrypted.error();
        return bytes;
    }
    // Plain albums store members as they are, so the block is read directly at its offset.
    if (!file.seek(member.offset))
        return damaged();
    QByteArray bytes = file.read(member.length);
    if (bytes.size() != member.length)
        return damaged();
    return bytes;
}

Result<QByteArray> readMember(const QString& albumPath, int ordinal, const AlbumKey* key) {
    // The index is read through openAlbum, and the other overload then opens the file again to
    // read the block.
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
