/*
 * Finds an album song's lyrics. The album is opened and the song member is picked by its 1-based
 * ordinal, then a member named like it with ".lrc" is looked for. A plain album's lyrics member is
 * copied into the library folder under the song's name key when no file is there yet, and the
 * library file is what gets loaded. A password album's lyrics are parsed from memory only.
 * albumLyricsPlace reports the same library path and whether the album holds such a member,
 * without reading the member.
 */
#include "AlbumLyrics.h"

#include "LyricsLookup.h"

#include "core/album/AlbumReader.h"
#include "core/common/SaveFile.h"
#include "core/names/SongNames.h"

#include <QFileInfo>

namespace lyalbum::lyrics {
namespace {

// Song and lyrics names are matched by their songStem, not as written.
QString baseName(QStringView name) {
    return names::songStem(name);
}

struct AlbumSong {
    album::AlbumIndex index;
    QString name;
};

// The album's index and the name of its song member at songOrdinal (1-based).
Result<AlbumSong> albumSong(const QString& albumPath, int songOrdinal, const album::AlbumKey* key) {
    Result<album::AlbumIndex> index = album::openAlbum(albumPath, key);
    if (!index)
        return index.error();
    // The ordinal must lie in 1..members.size(); 0, a negative value or one past the end is
    // invalid input.
    if (songOrdinal < 1 || songOrdinal > index->members.size())
        return Error{ErrorKind::InvalidInput, QStringLiteral("相册中没有这首歌。")};
    QString name = index->members[songOrdinal - 1].name;
    return AlbumSong{std::move(index).value(), std::move(name)};
}

} // namespace

// Returns i + 1 so that the result is a 1-based ordinal like songOrdinal.
std::optional<int> lyricsMemberOf(const album::AlbumIndex& index, QStringView songName) {
    for (qsizetype i = 0; i < index.members.size(); ++i) {
        const QString& name = index.members[i].name;
        if (name.endsWith(QStringLiteral(".lrc"), Qt::CaseInsensitive) &&
            baseName(name) == baseName(songName))
            return static_cast<int>(i + 1);
    }
    return std::nullopt;
}

Result<AlbumLyricsPlace> albumLyricsPlace(const QString& albumPath, int songOrdinal,
                                          const album::AlbumKey* key, const QString& libraryFolder) {
    const Result<AlbumSong> song = albumSong(albumPath, songOrdinal, key);
    if (!song)
        return song.error();
    return AlbumLyricsPlace{libraryFolder + songNameKey(song->name) + QStringLiteral(".lrc"),
                            lyricsMemberOf(song->index, song->name).has_value()};
}

Result<std::optional<AlbumSongLyrics>> albumSongLyrics(const QString& albumPath, int songOrdinal,
                                                       const album::AlbumKey* key,
                                                       const QString& libraryFolder) {
    const Result<AlbumSong> song = albumSong(albumPath, songOrdinal, key);
    if (!song)
        return song.error();
    const album::AlbumIndex& index = song->index;
    const QString library = libraryFolder + songNameKey(song->name) + QStringLiteral(".lrc");

    if (const std::optional<int> member = lyricsMemberOf(index, song->name)) {
        Result<QByteArray> bytes = album::readMember(albumPath, index, *member, key);
        if (!bytes)
            return bytes.error();
        // An oversized member counts as no lyrics at all rather than an error, and the library is
        // then not looked at.
        if (bytes->size() > kMaxLrcBytes)
            return std::optional<AlbumSongLyrics>{};
        // A password album's lyrics are parsed straight from the bytes read, and file is left
        // empty.
        if (index.hasPassword())
            return std::optional(AlbumSongLyrics{parseLrcBytes(bytes.value()), QString()});
        // As a file beside a song: into the library unless it has a file of that name already.
        if (!QFileInfo::exists(library) && !writeFileAtomically(library, bytes.value(), AtLink::Refuse))
            return std::optional(AlbumSongLyrics{parseLrcBytes(bytes.value()), QString()});
    }
    // Reached when there is no member, or when the library file already existed or has just been
    // written. A library file that already existed is loaded in place of the album's member.
    if (!QFileInfo(library).isFile())
        return std::optional<AlbumSongLyrics>{};
    return std::optional(AlbumSongLyrics{loadLrcFile(library), library});
}

} // namespace lyalbum::lyrics
