#pragma once
// The table of the tags plugin (lyalbum_tags, src/plugins/tags): TagLib's readers of ID3v2, APE,
// Vorbis comments and MP4 atoms. Change kStamp whenever the table changes.

#include "SongTags.h"
#include "TagNesting.h"

#include <QList>

#include <utility>

namespace lyalbum::player {

// What a song is, as its tags are read.
enum class SongKind { Unknown, Mpeg, Flac, OggVorbis, OggOpus, OggFlac, Mp4, Wav, Ape };

struct TagSource {
    ReadAt read; // the song as TagLib may see it (its view, SongView.h)
    qint64 size = 0;
    SongKind kind = SongKind::Unknown;
    QByteArray secondId3v2; // a second ID3v2 tag behind the first; empty when none
    unsigned parts = TagOnly;
    // The core's text rules: ID3v2 "Latin-1" text (decodeLatin1Field), SYLT lines as LRC
    // (timedLinesAsLrc).
    QString (*latin1Text)(QByteArrayView bytes) = nullptr;
    QString (*linesAsLrc)(const QList<std::pair<qint64, QString>>& lines) = nullptr;
};

// What the song's own tags say: each field of tag empty where none of them has it (the ID3v1
// tag, read by the core, fills those). readable false when TagLib cannot open the song.
struct TagFindings {
    bool readable = false;
    SongTag tag;
    EmbeddedLyrics lyrics;
    QByteArray cover;
    std::optional<qint64> lengthMs;
};

struct TagsPlugin {
    static constexpr char kFamily[] = "tags";
    static constexpr char kStamp[] = "lyalbum tags 1";

    TagFindings (*read)(const TagSource& source);
};

} // namespace lyalbum::player
