/*
 * Finds the library file for a song's downloaded lyrics, and writes it only when nothing, not even
 * a dangling link, already has that name.
 */
#include "DownloadedLyrics.h"

#include "AlbumLyrics.h"
#include "LyricsLookup.h"

#include "core/common/SaveFile.h"
#include "core/player/NowPlaying.h"

#include <QFileInfo>

namespace lyalbum::lyrics {

Result<QString> downloadedLyricsFile(const player::SongSource& song, const QString& libraryFolder) {
    if (!song.isAlbumMember())
        return lyricsPlaces(song.path, libraryFolder).library;
    // Only a plain album's songs are ever sent: no key is needed to read its member names.
    const Result<AlbumLyricsPlace> place =
        albumLyricsPlace(song.albumPath, song.ordinal, nullptr, libraryFolder);
    if (!place)
        return place.error();
    return place->libraryFile;
}

SaveOutcome saveDownloadedLyrics(const QString& file, const QString& lrc) {
    // isSymLink catches a link whose target is missing, which exists() reports as absent.
    if (QFileInfo::exists(file) || QFileInfo(file).isSymLink())
        return SaveOutcome::AlreadyThere;
    if (writeNewFileAtomically(file, lrc.toUtf8()))
        return SaveOutcome::Written;
    // When the write fails but a file now stands there, for instance one written in the meantime,
    // the result counts as already there.
    return QFileInfo::exists(file) ? SaveOutcome::AlreadyThere : SaveOutcome::Failed;
}

} // namespace lyalbum::lyrics
