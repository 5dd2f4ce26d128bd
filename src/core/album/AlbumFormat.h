#pragma once
// The album file: a cover JPEG, the member files one after another, a list record naming them,
// and a 24-byte trailer giving where the list record starts. See docs/album-format.md.

#include "AlbumCrypto.h"
#include "IndexTables.h"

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
// By the last four characters of the name, in any case: ".mp3", ".lrc", else a photo by its name
// (names::isPhotoName), else other.
MemberKind memberKindOf(QStringView name);

// What the list record says, checked against the file.
struct AlbumIndex {
    qint64 fileSize = 0;
    qint64 listRecordPosition = 0; // Z: 1-based position of the list record's first byte
    qint64 coverLength = 0;
    MemberTable members;                // member m is members[m - 1]
    QByteArray itemCountLine;           // line 2, unscrambled (kept, not used)
    QByteArray passwordLine;            // line 3 exactly as stored; empty for an album without password
    StoredLines storedLines;            // the list record as stored: lines 1 to 3 and the member lines
    std::optional<KeyRecord> keyRecord; // set for an album with a password
    bool locked = false;                // names and notes not decrypted yet

    bool hasPassword() const { return keyRecord.has_value(); }
};

// An album with a password that was read without its key.
Error lockedAlbum();

// Makes a name or a note storable: a grave accent, CR or LF each becomes a blank.
QString storableText(QString text);

// A member line before it is stored: number, name and note joined by grave accents, in GBK.
// Nothing when the name or the note has no GBK form.
std::optional<QByteArray> plainMemberLine(qint64 number, QStringView name, QStringView note);
// The stored form of a member line: a number list, or for a password album sealed with its key.
std::optional<QByteArray> encodeMemberLine(qint64 number, QStringView name, QStringView note, int ordinal,
                                           const AlbumKey* key = nullptr);
// Splits a plain member line into name and note; nothing without two grave accents.
std::optional<std::pair<QString, QString>> splitMemberLine(QByteArrayView plain);
// The same split of a plain member line already decoded to UTF-8 (GbkDecoder): name and note as
// views into utf8.
std::optional<std::pair<QByteArrayView, QByteArrayView>> splitMemberLineUtf8(QByteArrayView utf8);

// Line 2 as stored: the item count, scrambled.
QByteArray storedItemCountLine(qint64 itemCount);
// Line 1 as stored: the marker and the block lengths, scrambled.
QByteArray storedLengthsLine(const QList<qint64>& blockLengths);
// The whole list record, every line ended by CR LF. blockLengths starts with the cover's.
QByteArray buildListRecord(const QList<qint64>& blockLengths, qint64 itemCount,
                           const QByteArray& passwordLine, const QList<QByteArray>& encodedMemberLines);
// The 24 bytes after the list record.
QByteArray buildTrailer(qint64 listRecordPosition);

} // namespace lyalbum::album
