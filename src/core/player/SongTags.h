#pragma once
// The best tag of a song, read through TagLib: ID3v2 (2.2, 2.3, 2.4), APE, Vorbis comments (FLAC,
// Ogg Vorbis, Opus) and MP4 atoms, field by field before the ID3v1 tag, which stays the fallback
// (and shows exactly as the ID3v1 reader shows it when the file has nothing richer). Beside the
// tag: the lyrics and the cover picture the song carries, and its length. A file on disk is read
// in place, an album song from its bytes in memory; nothing is ever written.

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

namespace lyalbum::player {

struct Id3v1Tag;

// What the music panel, the player's title, the lyrics key and the web search show of a song.
// Title and artist are "?" when no tag names them, as with ID3v1.
struct SongTag {
    QString title = QStringLiteral("?");
    QString artist = QStringLiteral("?");
    QString album;
    QString year;
    QString track; // "3", empty when unknown
    QString comment;
    QString genre;
    bool operator==(const SongTag&) const = default;
};

SongTag songTagOf(const Id3v1Tag& tag);

enum class LyricsKind { None, Timed, Plain };

// Lyrics carried in the song: timed ones as LRC text ("[mm:ss.xx]line" per line), to be followed
// as an .lrc is; plain ones as they were written.
struct EmbeddedLyrics {
    LyricsKind kind = LyricsKind::None;
    QString text;
    bool operator==(const EmbeddedLyrics&) const = default;
};

// What of a song to read beyond its tag; the rest costs time (the length) or memory (the cover).
enum SongParts : unsigned {
    TagOnly = 0,
    WithLyrics = 1,
    WithCover = 2,
    WithLength = 4,
};

struct SongDetails {
    bool readable = false;    // the file is a song TagLib could open
    bool tagsTooDeep = false; // its tags nest deeper than is safe to read: left unread
    SongTag tag;
    EmbeddedLyrics lyrics;          // with WithLyrics
    QByteArray cover;               // the picture's file bytes (JPEG, PNG …), with WithCover
    std::optional<qint64> lengthMs; // with WithLength, when the file says
};

// The song at path (the kind by its extension, names::isSongName; other names are tried by
// content). Not a regular file or not readable: readable false, the defaults.
SongDetails readSong(const QString& path, unsigned parts = TagOnly);
// The same from a song's bytes; name gives its kind as the path does.
SongDetails readSongBytes(const QByteArray& bytes, QStringView name, unsigned parts = TagOnly);

// The tag alone, as the panel and the lyrics key use it.
SongTag readSongTag(const QString& path);

// The size of a cover picture, without decoding its pixels; empty when it is not a picture.
QSize coverSize(const QByteArray& cover);
// The picture decoded at most maxSide pixels on its longer side (never enlarged); null when it is
// not a picture.
QImage coverPicture(const QByteArray& cover, int maxSide);

// Text of ID3v2 "Latin-1" bytes: many Chinese taggers wrote GBK there. GBK when the bytes are valid
// GBK and hold a byte above 0x7F, else Latin-1.
QString decodeLatin1Field(QByteArrayView bytes);

// SYLT lines (milliseconds, text) as LRC text.
QString timedLinesAsLrc(const QList<std::pair<qint64, QString>>& lines);

} // namespace lyalbum::player
