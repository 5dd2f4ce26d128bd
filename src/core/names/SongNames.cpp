/*
 * Recognises song files by a fixed extension table, and builds and undoes the album member paths
 * that append a run stamp and the extension again.
 */
#include "SongNames.h"

#include <algorithm>
#include <array>

namespace lyalbum::names {

namespace {

constexpr std::array<QStringView, 7> kSongExtensions{u".mp3",  u".flac", u".ogg", u".oga",
                                                     u".opus", u".m4a",  u".wav"};

} // namespace

bool isSongName(QStringView name) {
    return !songExtension(name).isEmpty();
}

// Returns the table's lower-case spelling, not the name's: "A.FLAC" gives ".flac".
QString songExtension(QStringView name) {
    const auto found =
        std::find_if(kSongExtensions.begin(), kSongExtensions.end(),
                     [name](QStringView extension) { return name.endsWith(extension, Qt::CaseInsensitive); });
    return found == kSongExtensions.end() ? QString() : found->toString();
}

QString songStem(QStringView name) {
    // A song loses its whole extension, any other name four characters; the clamp makes a shorter
    // name give an empty stem.
    const qsizetype cut = isSongName(name) ? songExtension(name).size() : 4;
    return name.chopped(std::min<qsizetype>(cut, name.size())).toString();
}

QString songPatterns() {
    QString patterns;
    for (QStringView extension : kSongExtensions) {
        if (!patterns.isEmpty())
            patterns += u';';
        patterns += u'*' + extension.toString();
    }
    return patterns;
}

// The folder is joined directly, so it must end with its separator. A name without a song
// extension still gets ".mp3": "tune" gives folder + "tune" + stamp + ".mp3".
QString albumSongPath(const QString& folder, const QString& itemName, QStringView runStamp) {
    QString extension = songExtension(itemName);
    if (extension.isEmpty())
        extension = QStringLiteral(".mp3");
    return folder + itemName + runStamp + extension;
}

QString withoutAlbumSongTail(const QString& path, QStringView runStamp) {
    for (QStringView extension : kSongExtensions) {
        const QString tail = runStamp + extension;
        // The match is case-sensitive against the lower-case table, and the path must be longer
        // than the tail, so a path that is only stamp and extension comes back unchanged.
        if (path.size() > tail.size() && path.endsWith(tail))
            return path.chopped(tail.size());
    }
    return path;
}

} // namespace lyalbum::names
