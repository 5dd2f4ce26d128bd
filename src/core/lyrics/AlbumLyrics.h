#pragma once
// The lyrics of an album song: the member of the same album named like the song with ".lrc". It
// is read from the album in memory; no plain copy is left beside the song. A plain album's lyrics
// go into the lyrics library as a file beside a song would; a password album's lyrics never
// leave the album.

#include "LrcList.h"

#include "core/album/AlbumFormat.h"
#include "core/common/Result.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace lyalbum::lyrics {

// The first member whose name ends, in any case, with ".lrc" and whose name without its last
// four characters equals that of songName; its 1-based ordinal.
std::optional<int> lyricsMemberOf(const album::AlbumIndex& index, QStringView songName);

struct AlbumSongLyrics {
    LrcList list;
    QString file; // the library file loaded; empty when read from the album itself
};

// The lyrics for member songOrdinal of an album (key: a password album's data key, from the
// keyring). Looked for in the album first, then in the library under the song's name; nothing
// when neither has them. A failure to read the album is an error.
Result<std::optional<AlbumSongLyrics>> albumSongLyrics(const QString& albumPath, int songOrdinal,
                                                       const album::AlbumKey* key,
                                                       const QString& libraryFolder);

// Where the lyrics of member songOrdinal are looked for: the library file under the song's name,
// and whether the album holds a lyrics member for it. Without one, only the library needs
// looking at again while the song plays.
struct AlbumLyricsPlace {
    QString libraryFile;
    bool inAlbum = false;
};
Result<AlbumLyricsPlace> albumLyricsPlace(const QString& albumPath, int songOrdinal,
                                          const album::AlbumKey* key, const QString& libraryFolder);

} // namespace lyalbum::lyrics
