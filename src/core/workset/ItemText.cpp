/*
 * Turns item names into row texts and back, and encodes where an item's bytes live: a folder path
 * ending in "/", or an album base, a grave accent and the album's path.
 */
#include "ItemText.h"

#include "core/names/PhotoNames.h"
#include "core/names/SongNames.h"

namespace lyalbum::workset {

ItemKind kindOf(QStringView text) {
    if (names::isSongName(text))
        return ItemKind::Music;
    // Checked after songs and before photos; the comparison ignores case, so "A.LRC" is lyrics.
    if (text.right(4).compare(u".lrc", Qt::CaseInsensitive) == 0)
        return ItemKind::Lyrics;
    if (names::isPhotoName(text))
        return ItemKind::Photo;
    return ItemKind::Other;
}

QString itemNameOf(QStringView rowText) {
    const qsizetype close = rowText.indexOf(u')');
    // Without a ")" the whole text is the name; "(640*480)a.jpg" gives "a.jpg".
    return close < 0 ? rowText.toString() : rowText.mid(close + 1).toString();
}

QString kindTag(ItemKind kind, QSize pictureSize) {
    switch (kind) {
    case ItemKind::Music:
        return QStringLiteral("(音乐)");
    case ItemKind::Lyrics:
        return QStringLiteral("(歌词)");
    case ItemKind::Other:
        return QStringLiteral("(文件)");
    case ItemKind::Photo:
        break;
    }
    // Negative sides print as 0, so the default QSize gives "(0*0)".
    return QStringLiteral("(%1*%2)")
        .arg(std::max(pictureSize.width(), 0))
        .arg(std::max(pictureSize.height(), 0));
}

QString rowTextFor(QStringView name, QSize pictureSize) {
    return kindTag(kindOf(name), pictureSize) + name;
}

bool isAlbumSource(QStringView source) {
    return !source.endsWith(u'/');
}

QString albumSource(int albumBase, const QString& albumPath) {
    return QString::number(albumBase) + u'`' + albumPath;
}

std::optional<AlbumReference> albumReferenceOf(QStringView source, int originIndex) {
    if (!isAlbumSource(source))
        return std::nullopt;
    const qsizetype grave = source.indexOf(u'`');
    // A grave accent at position 0 leaves no base digits, so it is rejected just like a missing
    // one.
    if (grave <= 0)
        return std::nullopt;
    bool ok = false;
    const int base = source.first(grave).toInt(&ok);
    if (!ok)
        return std::nullopt;
    // Base 5 with origin index 7 gives ordinal 7 − 5 + 1 = 3.
    return AlbumReference{base, source.mid(grave + 1).toString(), originIndex - base + 1};
}

QString albumMemberKey(const QString& albumPath, int ordinal) {
    return albumPath + u'\n' + QString::number(ordinal);
}

} // namespace lyalbum::workset
