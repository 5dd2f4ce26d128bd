#pragma once
// The ID3v1 tag: the fixed 128-byte block at the end of an mp3 file. It names songs for the
// music panel and the lyrics lookup. Text fields are GBK (what Chinese tagging tools wrote, also
// when they cut a field inside its last character), read as Latin-1 when a field is not GBK.

#include <QByteArrayView>
#include <QString>

namespace lyalbum::player {

struct Id3v1Tag {
    QString title = QStringLiteral("?");
    QString artist = QStringLiteral("?");
    QString album;
    QString year;
    QString comment;
    QString genre;
    bool operator==(const Id3v1Tag&) const = default;
};

inline constexpr int kId3v1Size = 128;
inline constexpr int kGenreCount = 148;

// The fields of a file. A missing, short or untagged file gives the defaults ("?" for title and
// artist, the rest empty); so does a file that cannot be read.
Id3v1Tag readId3v1(const QString& path);
// The fields of a tag block; the defaults when it is not 128 bytes starting with "TAG".
Id3v1Tag parseId3v1(QByteArrayView block);
// The genre name of an index 0..147, empty for any other value.
QString genreName(int index);

} // namespace lyalbum::player
