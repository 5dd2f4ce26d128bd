#pragma once
// What a row of the working set says about its item: the kind tag and the item name, and for an
// album member where its bytes are.

#include <QSize>
#include <QString>

#include <optional>

namespace lyalbum::workset {

enum class ItemKind { Music, Lyrics, Photo, Other };

// By the last four characters, lower-cased: ".mp3", ".lrc", else a photo by its name
// (names::isPhotoName), else other.
ItemKind kindOf(QStringView rowTextOrName);
// The text after the first ")" of the row text.
QString itemNameOf(QStringView rowText);
// "(音乐)", "(歌词)", "(文件)", or for a photo "(" width "*" height ")".
QString kindTag(ItemKind kind, QSize pictureSize = {});
// The row text of an item named name: its kind's tag and the name.
QString rowTextFor(QStringView name, QSize pictureSize = {});

// Where an item's content is. A file on disk: its folder, ending with "/". An album member: the
// album base in decimal, a grave accent, the album's path.
bool isAlbumSource(QStringView source);
QString albumSource(int albumBase, const QString& albumPath);

struct AlbumReference {
    int albumBase = 0;
    QString albumPath;
    int ordinal = 0; // 1-based member ordinal: origin index − album base + 1
};
// Nothing for a file on disk, or a source that is not of the album form.
std::optional<AlbumReference> albumReferenceOf(QStringView source, int originIndex);
// What a member's decoded picture is known by, beside the paths of files (which never hold a
// line break): the album's path and the member's ordinal.
QString albumMemberKey(const QString& albumPath, int ordinal);

} // namespace lyalbum::workset
