#include "MakeLocation.h"

#include "core/shell/Folders.h"

#include <QDir>

namespace lyalbum::ui::make {

namespace {

// The longest file name most file systems take, in bytes.
constexpr qsizetype kMaxFileNameBytes = 255;
// The album is written beside its final name as "<name>.alb" and a six-character suffix first.
constexpr qsizetype kTemporarySuffixBytes = 7;

QString withSlash(QString path) {
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

} // namespace

QString albumFolderFor(const QString& storedLocation, const shell::Folders& folders) {
    if (storedLocation.isEmpty() || storedLocation == kDesktopChoice)
        return folders.desktop() + kAlbumSubfolder;
    if (storedLocation == kDocumentsChoice)
        return folders.albums();
    return withSlash(QDir::fromNativeSeparators(storedLocation)) + kAlbumSubfolder;
}

QString albumNameProblem(const QString& name) {
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control || forbidden.contains(c))
            return QStringLiteral("相册名字里不能有 \\ / : * ? \" < > | 这些字符，也不能有控制字符，"
                                  "请换一个名字。");
    }
    if ((name + u".alb").toUtf8().size() + kTemporarySuffixBytes > kMaxFileNameBytes)
        return QStringLiteral("相册名字太长了，请取个短一点的名字。");
    return {};
}

} // namespace lyalbum::ui::make
