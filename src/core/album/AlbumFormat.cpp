#include "AlbumFormat.h"

#include "GbkText.h"
#include "ListScrambler.h"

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

MemberKind memberKindOf(QStringView name) {
    const QStringView tail = name.right(4);
    if (tail.compare(u".mp3", Qt::CaseInsensitive) == 0)
        return MemberKind::Music;
    if (tail.compare(u".lrc", Qt::CaseInsensitive) == 0)
        return MemberKind::Lyrics;
    if (tail.compare(u".jpg", Qt::CaseInsensitive) == 0 || tail.compare(u".bmp", Qt::CaseInsensitive) == 0)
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

std::optional<QByteArray> encodeMemberLine(qint64 number, QStringView name, QStringView note) {
    const auto gbkName = toGbk(name);
    const auto gbkNote = toGbk(note);
    if (!gbkName || !gbkNote)
        return std::nullopt;
    const QByteArray plain =
        QByteArray::number(number) + kNameNoteSeparator + *gbkName + kNameNoteSeparator + *gbkNote;
    return encodeNumberList(plain);
}

QByteArray buildListRecord(const QList<qint64>& blockLengths, qint64 itemCount,
                           const QByteArray& passwordLine, const QList<QByteArray>& encodedMemberLines) {
    QByteArray lengths = kMemberMarker;
    for (qsizetype i = 0; i < blockLengths.size(); ++i) {
        if (i > 0)
            lengths += ' ';
        lengths += QByteArray::number(blockLengths[i]);
    }
    QByteArray record;
    record += scramble(lengths, kListKey) + "\r\n";
    record += scramble(QByteArray::number(itemCount), kListKey) + "\r\n";
    record += passwordLine + "\r\n";
    for (const QByteArray& line : encodedMemberLines)
        record += line + "\r\n";
    return record;
}

QByteArray buildTrailer(qint64 listRecordPosition) {
    QByteArray trailer("\x08\x00\x14\x00", 4);
    trailer += QByteArray::number(listRecordPosition).rightJustified(20, '0');
    return trailer;
}

} // namespace lyalbum::album
