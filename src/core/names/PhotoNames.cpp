/*
 * Classifies file names as photos by extension, and from two fixed extension tables derives the
 * names of scaled copies and the file dialog pattern list.
 */
#include "PhotoNames.h"

#include <algorithm>
#include <array>

namespace lyalbum::names {

namespace {

constexpr std::array<QStringView, 10> kPhotoExtensions{u".jpg",  u".jpeg", u".png",  u".bmp", u".heic",
                                                       u".heif", u".avif", u".webp", u".tif", u".tiff"};
// What a scaled copy is written in under its own name; the others become JPEGs.
constexpr std::array<QStringView, 4> kKeptWhenScaled{u".jpg", u".jpeg", u".png", u".bmp"};

} // namespace

bool isPhotoName(QStringView name) {
    return std::any_of(kPhotoExtensions.begin(), kPhotoExtensions.end(), [name](QStringView extension) {
        return name.endsWith(extension, Qt::CaseInsensitive);
    });
}

QString nameStem(QStringView name) {
    // The first matching extension is cut whatever its length: "a.webp" gives "a", "b.JPEG" gives
    // "b".
    for (QStringView extension : kPhotoExtensions) {
        if (name.endsWith(extension, Qt::CaseInsensitive))
            return name.chopped(extension.size()).toString();
    }
    // A name that is no photo loses its last four characters, or all of them when shorter: "x.lrc"
    // gives "x", "abc" gives "".
    return name.chopped(std::min<qsizetype>(4, name.size())).toString();
}

QString scaledPhotoName(QStringView name) {
    // JPEG, PNG and BMP names stay as they are, case included; "P.HEIC" becomes the stem plus
    // lower-case ".jpg", giving "P.jpg".
    for (QStringView extension : kKeptWhenScaled) {
        if (name.endsWith(extension, Qt::CaseInsensitive))
            return name.toString();
    }
    return isPhotoName(name) ? nameStem(name) + QStringLiteral(".jpg") : name.toString();
}

// Joins "*" plus each extension with ";" in table order, with no trailing separator.
QString photoPatterns() {
    QString patterns;
    for (QStringView extension : kPhotoExtensions) {
        if (!patterns.isEmpty())
            patterns += u';';
        patterns += u'*' + extension.toString();
    }
    return patterns;
}

} // namespace lyalbum::names
