#pragma once
// Playlist files: one absolute song path per line, CR LF, UTF-8. Saving replaces the file
// atomically, so a failed save leaves the old list as it was. Reading also takes the GBK lists of
// the older program and the .m3u/.m3u8 lists of other players.

#include "core/workset/WorkingSet.h"

#include <QString>
#include <QStringList>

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

// The songs a playlist names, in file order: blank lines, "#" lines of m3u lists, and names that
// are not an existing regular file (missing files, folders, devices) are skipped. Relative lines
// of an m3u list are taken from the list's folder. Nothing for a file that cannot be read.
std::vector<PlaylistEntry> readPlaylist(const QString& path);
// The same for the bytes of a list at path (for lists read from elsewhere).
std::vector<PlaylistEntry> parsePlaylist(QByteArrayView bytes, const QString& path);

} // namespace lyalbum::player
