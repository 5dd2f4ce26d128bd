/*
 * Builds and takes apart the list record and trailer of an album file, and supplies the error
 * values shared by the album code. A member's number, name and note are joined by grave accents in
 * GBK, then stored either as a number list or sealed with the album key for that member's
 * position; splitMemberLine and splitMemberLineUtf8 undo the joining after decoding.
 * buildListRecord writes the scrambled lengths line, the scrambled item count line, the password
 * line and the encoded member lines, each ending in CR LF; buildTrailer then gives where that
 * record starts.
 */
#include "AlbumFormat.h"

#include "GbkText.h"
#include "ListScrambler.h"

#include "core/names/PhotoNames.h"
#include "core/names/SongNames.h"

namespace lyalbum::album {

QString notRecognisedMessage() {
    return QStringLiteral("不认识的文件，类型未识别。");
}
QString damagedMessage() {
    return QStringLiteral("不认识的空文件或文件被破坏。");
}
Error notRecognised() {
    return {ErrorKind::NotRecognised, notRecognisedMessage()};
}
Error damaged() {
    return {ErrorKind::Damaged, damagedMessage()};
}
Error lockedAlbum() {
    return {ErrorKind::WrongPassword, QStringLiteral("此相册已加锁，需要先输入密码。")};
}

MemberKind memberKindOf(QStringView name) {
    // Songs are tested first, so a name isSongName accepts is Music even if a later test would
    // also match it.
    if (names::isSongName(name))
        return MemberKind::Music;
    if (name.right(4).compare(u".lrc", Qt::CaseInsensitive) == 0)
        return MemberKind::Lyrics;
    if (names::isPhotoName(name))
        return MemberKind::Photo;
    return MemberKind::Other;
}

QString storableText(QString text) {
    for (QChar& c : text) {
        if (c == u'`' || c == u'\r' || c == u'\n')
            c = u' ';
    }
    return text;
}

// The number is written in decimal digits: number 3, name "a.mp3" and note "x" give "3`a.mp3`x" in
// GBK bytes.
std::optional<QByteArray> plainMemberLine(qint64 number, QStringView name, QStringView note) {
    const auto gbkName = toGbk(name);
    const auto gbkNote = toGbk(note);
    if (!gbkName || !gbkNote)
        return std::nullopt;
    return QByteArray::number(number) + kNameNoteSeparator + *gbkName + kNameNoteSeparator + *gbkNote;
}

std::optional<QByteArray> encodeMemberLine(qint64 number, QStringView name, QStringView note, int ordinal,
                                           const AlbumKey* key) {
    const auto plain = plainMemberLine(number, name, note);
    if (!plain)
        return std::nullopt;
    // The ordinal ties a sealed line to its position, so decryptMemberLine must be given the same
    // ordinal to open it.
    return key ? encryptMemberLine(*key, ordinal, *plain) : encodeNumberList(*plain);
}

std::optional<std::pair<QString, QString>> splitMemberLine(QByteArrayView plain) {
    // Split after decoding: a grave accent byte can be the second byte of a GBK character.
    const QString line = fromGbk(plain);
    const qsizetype first = line.indexOf(QLatin1Char(kNameNoteSeparator));
    // The number before the first accent is skipped. With a third accent the note stops there:
    // "3`a`b`c" gives name "a" and note "b".
    const qsizetype second = first < 0 ? -1 : line.indexOf(QLatin1Char(kNameNoteSeparator), first + 1);
    if (second < 0)
        return std::nullopt;
    const qsizetype third = line.indexOf(QLatin1Char(kNameNoteSeparator), second + 1);
    return std::pair{line.mid(first + 1, second - first - 1),
                     line.mid(second + 1, third < 0 ? -1 : third - second - 1)};
}

std::optional<std::pair<QByteArrayView, QByteArrayView>> splitMemberLineUtf8(QByteArrayView utf8) {
    // In UTF-8 a grave accent byte is always the character itself.
    const qsizetype first = utf8.indexOf(kNameNoteSeparator);
    const qsizetype second = first < 0 ? -1 : utf8.indexOf(kNameNoteSeparator, first + 1);
    if (second < 0)
        return std::nullopt;
    const qsizetype third = utf8.indexOf(kNameNoteSeparator, second + 1);
    // Without a third accent the note runs to the end of the view.
    return std::pair{utf8.sliced(first + 1, second - first - 1),
                     utf8.sliced(second + 1, (third < 0 ? utf8.size() : third) - second - 1)};
}

QByteArray storedLengthsLine(const QList<qint64>& blockLengths) {
    // The marker is followed directly by the first length, and the lengths are separated by single
    // blanks: {1000, 50, 70} gives "RWLYXC1000 50 70" before scrambling. parseBlockLengths reads
    // it back the same way.
    QByteArray lengths = kMemberMarker;
    for (qsizetype i = 0; i < blockLengths.size(); ++i) {
        if (i > 0)
            lengths += ' ';
        lengths += QByteArray::number(blockLengths[i]);
    }
    return scramble(lengths, kListKey);
}

QByteArray storedItemCountLine(qint64 itemCount) {
    return scramble(QByteArray::number(itemCount), kListKey);
}

QByteArray buildListRecord(const QList<qint64>& blockLengths, qint64 itemCount,
                           const QByteArray& passwordLine, const QList<QByteArray>& encodedMemberLines) {
    QByteArray record;
    record += storedLengthsLine(blockLengths) + "\r\n";
    record += storedItemCountLine(itemCount) + "\r\n";
    record += passwordLine + "\r\n";
    for (const QByteArray& line : encodedMemberLines)
        record += line + "\r\n";
    return record;
}

QByteArray buildTrailer(qint64 listRecordPosition) {
    QByteArray trailer("\x08\x00\x14\x00", 4);
    // The position is padded with zeros to 20 digits, so the trailer is 4 + 20 = kTrailerSize
    // bytes. The reader requires the first two digits to be "00".
    trailer += QByteArray::number(listRecordPosition).rightJustified(20, '0');
    return trailer;
}

} // namespace lyalbum::album
