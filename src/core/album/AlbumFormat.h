#pragma once
// The album file: a cover JPEG, the member files one after another, a list record naming them,
// and a 24-byte trailer giving where the list record starts. See docs/album-format.md.

#include "core/common/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace lyalbum::album {

inline constexpr char kMemberMarker[] = "RWLYXC";
inline constexpr qint64 kTrailerSize = 24;
inline constexpr char kNameNoteSeparator = '`';

// The words the program uses for files it cannot read as albums.
QString notRecognisedMessage(); // "不认识的文件，类型未识别。"
QString damagedMessage();       // "不认识的空文件或文件被破坏。"
Error notRecognised();
Error damaged();

enum class MemberKind { Music, Lyrics, Photo, Other };
// By the last four characters of the name, in any case: ".mp3", ".lrc", ".jpg"/".bmp", else other.
MemberKind memberKindOf(QStringView name);

struct Member {
    QString name;
    QString note;
    qint64 offset = 0; // 0-based position of the member's first byte in the album
    qint64 length = 0;
};

// What the list record says, checked against the file.
struct AlbumIndex {
    qint64 fileSize = 0;
    qint64 listRecordPosition = 0; // Z: 1-based position of the list record's first byte
    qint64 coverLength = 0;
    QList<Member> members;         // member m is members[m - 1]
    QByteArray itemCountLine;      // line 2, unscrambled (kept, not used)
    QByteArray passwordLine;       // line 3 exactly as stored; empty for an album without password
    QList<QByteArray> storedLines; // every line of the list record as stored, without CR LF

    bool hasPassword() const { return !passwordLine.isEmpty(); }
};

// Makes a name or a note storable: a grave accent, CR or LF each becomes a blank.
QString storableText(QString text);

// A stored member line: number, name and note joined by grave accents, in GBK, number-list
// encoded. Nothing when the name or the note has no GBK form.
std::optional<QByteArray> encodeMemberLine(qint64 number, QStringView name, QStringView note);

// The whole list record, every line ended by CR LF. blockLengths starts with the cover's.
QByteArray buildListRecord(const QList<qint64>& blockLengths, qint64 itemCount,
                           const QByteArray& passwordLine, const QList<QByteArray>& encodedMemberLines);
// The 24 bytes after the list record.
QByteArray buildTrailer(qint64 listRecordPosition);

} // namespace lyalbum::album
