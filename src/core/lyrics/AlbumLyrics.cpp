#include "AlbumLyrics.h"

#include "LyricsLookup.h"

#include "core/album/AlbumReader.h"
#include "core/common/SaveFile.h"
#include "core/player/SongNames.h"

#include <QFileInfo>

namespace lyalbum::lyrics {
namespace {

QString baseName(QStringView name) {
    return player::songStem(name);
}

} // namespace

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
    Result<album::AlbumIndex> index = album::openAlbum(albumPath, key);
    if (!index)
        return index.error();
    if (songOrdinal < 1 || songOrdinal > index->members.size())
        return Error{ErrorKind::InvalidInput, QStringLiteral("相册中没有这首歌。")};
    const QString songName = index->members[songOrdinal - 1].name;
    return AlbumLyricsPlace{libraryFolder + songNameKey(songName) + QStringLiteral(".lrc"),
                            lyricsMemberOf(index.value(), songName).has_value()};
}

Result<std::optional<AlbumSongLyrics>> albumSongLyrics(const QString& albumPath, int songOrdinal,
                                                       const album::AlbumKey* key,
                                                       const QString& libraryFolder) {
    Result<album::AlbumIndex> index = album::openAlbum(albumPath, key);
    if (!index)
        return index.error();
    if (songOrdinal < 1 || songOrdinal > index->members.size())
        return Error{ErrorKind::InvalidInput, QStringLiteral("相册中没有这首歌。")};
    const QString songName = index->members[songOrdinal - 1].name;
    const QString library = libraryFolder + songNameKey(songName) + QStringLiteral(".lrc");

    if (const std::optional<int> member = lyricsMemberOf(index.value(), songName)) {
        Result<QByteArray> bytes = album::readMember(albumPath, index.value(), *member, key);
        if (!bytes)
            return bytes.error();
        if (bytes->size() > kMaxLrcBytes)
            return std::optional<AlbumSongLyrics>{};
        if (index->hasPassword())
            return std::optional(AlbumSongLyrics{parseLrcBytes(bytes.value()), QString()});
        // As a file beside a song: into the library unless it has a file of that name already.
        if (!QFileInfo::exists(library) && !writeFileAtomically(library, bytes.value()))
            return std::optional(AlbumSongLyrics{parseLrcBytes(bytes.value()), QString()});
    }
    if (!QFileInfo(library).isFile())
        return std::optional<AlbumSongLyrics>{};
    return std::optional(AlbumSongLyrics{loadLrcFile(library), library});
}

} // namespace lyalbum::lyrics
