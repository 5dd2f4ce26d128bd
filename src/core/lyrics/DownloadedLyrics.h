#pragma once
// Where downloaded lyrics go: the lyrics library, under the name the lookup of the song finds
// (the song's name key + ".lrc"), written whole or not at all and never over a file already there.

#include "core/common/Result.h"

#include <QString>

namespace lyalbum::player {
struct SongSource;
}

namespace lyalbum::lyrics {

// The library file the lookup finds for a song: for an album member, under its member name.
Result<QString> downloadedLyricsFile(const player::SongSource& song, const QString& libraryFolder);

enum class SaveOutcome { Written, AlreadyThere, Failed };
// Writes lrc as UTF-8 into file, unless a file of that name is already there.
SaveOutcome saveDownloadedLyrics(const QString& file, const QString& lrc);

} // namespace lyalbum::lyrics
