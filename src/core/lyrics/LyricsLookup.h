#pragma once
// Where the lyrics of a song are found: an .lrc file beside the song (its exact name, else the
// same name in another case), else one in the lyrics library (岚影歌词库) under the song's name,
// or under "artist - title" once the watcher has read the song's tag.

#include "LrcList.h"

#include "core/player/SongTags.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace lyalbum::lyrics {

// The song name key of a path: the part after the last "/" without its extension (names::songStem).
QString songNameKey(QStringView songPath);

struct LyricsPlaces {
    QString name;    // the song name key
    QString beside;  // the song's path with ".lrc" in place of its extension
    QString library; // libraryFolder + name + ".lrc"
};
LyricsPlaces lyricsPlaces(const QString& songPath, const QString& libraryFolder);

// LookUpLyrics: the lyrics file to load for a song, nothing when there is none. A file beside
// the song is copied into the library when the library has no file of that name, or replaces
// the library's file (atomically) when it is newer; the library's file is the one loaded. When
// the library cannot take the copy, the file beside the song is loaded instead.
std::optional<QString> lookUpLyrics(const QString& songPath, const QString& libraryFolder);

// The watcher (every two seconds while music plays) for the song it is handed.
struct WatchedSong {
    QString path;        // the song's path as the player shows it
    player::SongTag tag; // its best tag ("?" for a missing title or artist)
};
struct WatchResult {
    QString key;                       // "artist - title" ("/", ":" and "\" as "_"), or the song name key
    QString searchTooltip;             // "在网上找《title》歌词" (the key when there is no title)
    std::optional<QString> lyricsFile; // beside the song, else the library's key + ".lrc"
};
// runStamp names an album song's temporary copy (path + run stamp + its extension): the song is
// then named by its member name.
WatchResult watchLyrics(const WatchedSong& song, QStringView runStamp, const QString& libraryFolder);

// The tooltips the watcher gives the song name label and the lyrics badge.
QString songNameTooltip(const QString& songNameCaption); // "单击可快速定位歌曲" + caption
QString lyricsBadgeTooltip(); // "单击可快速复制歌词，CTRL+单击可快速复制带时间的歌词"

} // namespace lyalbum::lyrics
