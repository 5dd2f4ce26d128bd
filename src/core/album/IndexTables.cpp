/*
 * Stores an album index compactly. MemberTable keeps a running list of block ends plus one UTF-8
 * buffer holding every name and note with their end offsets, and builds each Member value on
 * demand. StoredLines keeps a list record's bytes untouched, locates up to a limit of CR LF lines,
 * and can rebuild the record with one line swapped.
 */
#include "IndexTables.h"

#include "AlbumCrypto.h"

namespace lyalbum::album {

// A single block end means the table starts with no members.
MemberTable::MemberTable(qint64 firstOffset, bool sealed) : sealed_(sealed), blockEnds_{firstOffset} {}

MemberTable::MemberTable(QList<qint64> blockEnds, bool sealed)
    : sealed_(sealed), blockEnds_(std::move(blockEnds)) {
    // An empty list becomes {0}, so size() is never negative and last() is always valid.
    if (blockEnds_.isEmpty())
        blockEnds_.append(0);
    textEnds_.reserve(2 * size());
}

// With firstOffset 5000, appending 100 bytes gives ends {5000, 5100}: member 0 at offset 5000,
// length 100.
void MemberTable::append(QStringView name, QStringView note, qint64 length) {
    blockEnds_.append(blockEnds_.last() + length);
    appendNameAndNote(name, note);
}

void MemberTable::appendNameAndNote(QStringView name, QStringView note) {
    texts_ += name.toUtf8();
    textEnds_.append(static_cast<quint32>(texts_.size()));
    texts_ += note.toUtf8();
    textEnds_.append(static_cast<quint32>(texts_.size()));
}

void MemberTable::appendNameAndNote(QByteArrayView nameUtf8, QByteArrayView noteUtf8) {
    texts_ += nameUtf8;
    textEnds_.append(static_cast<quint32>(texts_.size()));
    texts_ += noteUtf8;
    textEnds_.append(static_cast<quint32>(texts_.size()));
}

void MemberTable::clearNamesAndNotes() {
    texts_.clear();
    textEnds_.clear();
    textEnds_.reserve(2 * size());
}

void MemberTable::squeeze() {
    texts_.squeeze();
}

Member MemberTable::operator[](qsizetype i) const {
    Member member;
    member.offset = blockEnds_[i];
    member.length = blockEnds_[i + 1] - member.offset;
    member.plainLength = plainLength(i);
    if (const QByteArrayView name = nameUtf8(i); !name.isEmpty())
        member.name = QString::fromUtf8(name);
    if (const QByteArrayView note = noteUtf8(i); !note.isEmpty())
        member.note = QString::fromUtf8(note);
    return member;
}

// A sealed length that yields no plain length reads as 0.
qint64 MemberTable::plainLength(qsizetype i) const {
    const qint64 length = blockEnds_[i + 1] - blockEnds_[i];
    return sealed_ ? plainLengthOf(length).value_or(0) : length;
}

QByteArrayView MemberTable::nameUtf8(qsizetype i) const {
    if (2 * i + 1 >= textEnds_.size())
        return {};
    // A name starts where the previous member's note ended: texts "ab","c","de","" give ends {2,
    // 3, 5, 5}, so member 1's name is bytes 3..5, "de".
    const qsizetype start = i == 0 ? 0 : textEnds_[2 * i - 1];
    return QByteArrayView(texts_).sliced(start, textEnds_[2 * i] - start);
}

QByteArrayView MemberTable::noteUtf8(qsizetype i) const {
    if (2 * i + 1 >= textEnds_.size())
        return {};
    return QByteArrayView(texts_).sliced(textEnds_[2 * i], textEnds_[2 * i + 1] - textEnds_[2 * i]);
}

StoredLines::StoredLines(QByteArray record, qsizetype maxLines) : record_(std::move(record)) {
    // Drops the default {0}, which the loop would otherwise duplicate.
    lineStarts_.clear();
    qsizetype start = 0;
    while (start < record_.size() && lineStarts_.size() < maxLines) {
        lineStarts_.append(static_cast<quint32>(start));
        const qsizetype crlf = record_.indexOf("\r\n", start);
        start = crlf < 0 ? record_.size() : crlf + 2;
    }
    // The final entry marks where the rest of the record starts: "a\r\nb\r\nc" with maxLines 2
    // gives starts {0, 3, 6}.
    lineStarts_.append(static_cast<quint32>(start));
}

qsizetype StoredLines::lineEnd(qsizetype i) const {
    const qsizetype next = lineStarts_[i + 1];
    // Only the record's last line can end without CR LF.
    if (next == record_.size() && !record_.endsWith("\r\n"))
        return next;
    return next - 2;
}

QByteArrayView StoredLines::view(qsizetype i) const {
    const qsizetype start = lineStarts_[i];
    return QByteArrayView(record_).sliced(start, lineEnd(i) - start);
}

QByteArray StoredLines::replacing(qsizetype i, QByteArrayView line) const {
    const QByteArrayView all(record_);
    const qsizetype after = lineStarts_[i + 1];
    QByteArray result;
    result.reserve(record_.size() - (after - lineStarts_[i]) + line.size() + 4);
    result += all.first(lineStarts_[i]);
    result += line;
    result += "\r\n";
    result += all.sliced(after);
    if (!result.endsWith("\r\n"))
        result += "\r\n";
    return result;
}

} // namespace lyalbum::album
