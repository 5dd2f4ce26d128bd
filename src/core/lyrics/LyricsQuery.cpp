/*
 * Builds the query a lyrics service is sent for the song playing, and refuses to send anything for
 * an album member whose album the keyring holds a key for, or whose index shows a password or
 * cannot be read.
 */
#include "LyricsQuery.h"

#include "core/album/AlbumReader.h"
#include "core/album/Keyring.h"
#include "core/player/NowPlaying.h"
#include "core/player/SongTags.h"

namespace lyalbum::lyrics {
namespace {

// A tag field as a name: "?" (no tag) and blanks say nothing.
QString tagField(const QString& field) {
    const QString text = field.trimmed();
    return text == u"?" ? QString() : text;
}

// "夜曲.mp3" → "夜曲".
QString baseName(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // The condition dot > 0 keeps a name that starts with its only dot, such as ".lrc", whole.
    return (dot > 0 ? fileName.left(dot) : fileName).trimmed();
}

} // namespace

LyricsQuery lyricsQueryFor(const player::NowPlaying& song) {
    const player::SongTag& tag = song.tag();
    LyricsQuery query;
    query.artist = tagField(tag.artist);
    query.title = tagField(tag.title);
    if (query.title.isEmpty())
        query.title = baseName(song.title());
    query.album = tagField(tag.album);
    if (song.lengthMs() > 0)
        query.durationSeconds = static_cast<int>((song.lengthMs() + 500) / 1000);
    return query;
}

bool songMayBeSent(const player::SongSource& song, const album::Keyring& keyring) {
    if (song.isEmpty())
        return false;
    if (!song.isAlbumMember())
        return true;
    if (keyring.key(song.albumPath))
        return false;
    const Result<album::AlbumIndex> index = album::readAlbumIndex(song.albumPath);
    // Refused when the index cannot be read, and also when a password line is present even though
    // hasPassword is false.
    return index && !index->hasPassword() && index->passwordLine.isEmpty();
}

} // namespace lyalbum::lyrics
