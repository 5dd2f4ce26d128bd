#include "AlbumReader.h"

#include "GbkText.h"
#include "ListScrambler.h"
#include "core/common/VbNumber.h"

#include <QFile>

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
        const auto value = parseWholeNumber(QString::fromLatin1(piece));
        if (!value || *value < 0)
            return std::nullopt;
        lengths.append(*value);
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

    const qsizetype memberCount = lengths->size() - 1;
    if (index.storedLines.size() < 3 + memberCount)
        return damaged();
    index.coverLength = lengths->first();
    index.members.reserve(memberCount);
    qint64 offset = index.coverLength;
    for (qsizetype m = 1; m <= memberCount; ++m) {
        const auto plain = decodeNumberList(index.storedLines[2 + m]);
        if (!plain)
            return damaged();
        const QString line = fromGbk(*plain);
        const qsizetype first = line.indexOf(QLatin1Char(kNameNoteSeparator));
        const qsizetype second = first < 0 ? -1 : line.indexOf(QLatin1Char(kNameNoteSeparator), first + 1);
        if (second < 0)
            return damaged();
        Member member;
        member.name = line.mid(first + 1, second - first - 1);
        const qsizetype third = line.indexOf(QLatin1Char(kNameNoteSeparator), second + 1);
        member.note = line.mid(second + 1, third < 0 ? -1 : third - second - 1);
        member.offset = offset;
        member.length = (*lengths)[m];
        offset += member.length;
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

Result<QByteArray> readMember(const QString& albumPath, const AlbumIndex& index, int ordinal) {
    if (ordinal < 1 || ordinal > index.members.size())
        return Error{ErrorKind::InvalidInput, QStringLiteral("相册中没有第%1个文件。").arg(ordinal)};
    const Member& member = index.members[ordinal - 1];
    QFile file(albumPath);
    if (!file.open(QIODevice::ReadOnly))
        return cannotOpen(albumPath);
    if (file.size() != index.fileSize || !file.seek(member.offset))
        return damaged();
    QByteArray bytes = file.read(member.length);
    if (bytes.size() != member.length)
        return damaged();
    return bytes;
}

Result<QByteArray> readMember(const QString& albumPath, int ordinal) {
    auto index = readAlbumIndex(albumPath);
    if (!index)
        return index.error();
    return readMember(albumPath, index.value(), ordinal);
}

Result<QByteArray> readPasswordLine(const QString& albumPath) {
    auto index = readAlbumIndex(albumPath);
    if (!index)
        return index.error();
    return index->passwordLine;
}

} // namespace lyalbum::album
