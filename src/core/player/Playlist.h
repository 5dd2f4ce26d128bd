#pragma once
// Playlist files: one absolute song path per line, CR LF, UTF-8. Saving replaces the file
// atomically, so a failed save leaves the old list as it was. Reading also takes the GBK lists of
// the older program and the .m3u/.m3u8 lists of other players.

#include "core/workset/WorkingSet.h"

#include <QString>
#include <QStringList>

#include <limits>
#include <vector>

namespace lyalbum::player {

inline constexpr char16_t kPlaylistSuffix[] = u".lylst";

// The file a name chosen in the save dialog stands for: ".lylst" is added unless it is already
// there (a name typed as "mylist.lylst" must not become "mylist.lylst.lylst").
QString playlistFileFor(const QString& chosen);
// The one-key playlist in the settings folder (ending with "/"); the leading dot keeps it hidden.
QString oneKeyPlaylistPath(const QString& settingsFolder);

// The lines a save writes, in list order: every song row on disk whose file exists now. Album
// members are never written: their path means nothing outside the album.
QStringList playlistLines(const workset::WorkingSet& set);

enum class SaveOutcome {
    NothingToSave, // the list is empty; an existing file stays as it was
    Saved,
    Failed, // the file could not be written; an existing file stays as it was
};
// Writes the playlist file at path (the full name, suffix included).
SaveOutcome savePlaylist(const workset::WorkingSet& set, const QString& path);

struct PlaylistEntry {
    QString folder; // ends with "/"
    QString name;
    bool operator==(const PlaylistEntry&) const = default;
};

// A list larger than this is not a playlist (a 100,000-song list is some 10 MB).
inline constexpr qint64 kMaxPlaylistBytes = 64 * 1024 * 1024;

struct PlaylistRead {
    std::vector<PlaylistEntry> songs;
    // Lines that name something else (not a song by its name, not a regular file): they are
    // counted for the message after the import, never added. Songs that are missing are not.
    int skipped = 0;
    // Skipped paths holding a line break: no line-based store could keep them.
    QStringList lineBreakPaths;
    // Reading stopped at the most songs asked for; lines after it were not looked at.
    bool cutShort = false;
};

// The songs a playlist names, in file order, up to mostSongs: blank lines, "#" lines of m3u
// lists and songs that are missing are passed over; lines that are not songs (by the name's
// extension), paths with a line break and names that are not a regular file (folders, devices)
// are skipped and counted. Relative lines of an m3u list are taken from the list's folder (a
// lylst line is always absolute). Nothing for a file that cannot be read.
PlaylistRead readPlaylist(const QString& path, int mostSongs = std::numeric_limits<int>::max());
// The same for the bytes of a list at path (for lists read from elsewhere).
PlaylistRead parsePlaylist(QByteArrayView bytes, const QString& path,
                           int mostSongs = std::numeric_limits<int>::max());

} // namespace lyalbum::player
