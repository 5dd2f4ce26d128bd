#pragma once
// Which files are songs, decided by name in this one place: the row texts, the add-files filter,
// opening, next and previous, the random pick, drops, playlists and album members all ask here.
// Songs are ".mp3", ".flac", ".ogg", ".oga", ".opus", ".m4a" and ".wav" in any case.

#include <QString>
#include <QStringView>

namespace lyalbum::names {

bool isSongName(QStringView name);

// The song extension of name, lower-cased with its dot (".flac"); empty when name is no song.
QString songExtension(QStringView name);

// The name without its song extension, whatever its length; any other name without its last four
// characters (the extension with its dot of ".lrc", ".txt" …), as lyrics files are matched.
QString songStem(QStringView name);

// The song patterns of a file dialog filter: "*.mp3;*.flac;…".
QString songPatterns();

// The path a played album member is known by: the folder, its name, the run stamp and its
// extension again ("夜曲.flac" + stamp + ".flac"). Nothing of that name is ever written.
QString albumSongPath(const QString& folder, const QString& itemName, QStringView runStamp);
// The member's name of such a path: what is left after the run stamp and the repeated
// extension are cut off; the path itself when it is not of that form.
QString withoutAlbumSongTail(const QString& path, QStringView runStamp);

} // namespace lyalbum::names
