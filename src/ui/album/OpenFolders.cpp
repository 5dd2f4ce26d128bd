/*
 * Works out where the album dialog starts, how an album's name is shortened for the password
 * prompt, and which open-file dialog to show for an album or playlist kind. Only albumStartFolder
 * looks at the disk, to check that a folder exists.
 */
#include "OpenFolders.h"

#include "MakeLocation.h"

#include "core/shell/Folders.h"

#include <QFileInfo>

namespace lyalbum::ui {

namespace {

// Adds a trailing slash so paths compare and join the same way, e.g. "D:" and "D:/" both become
// "D:/".
QString withSlash(QString folder) {
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

} // namespace

QString albumStartFolder(const QString& storedLocation, const shell::Folders& folders,
                         const QString& lastDrive) {
    const QString desktopAlbums = folders.desktop() + make::kAlbumSubfolder;
    if (storedLocation.isEmpty() || storedLocation == make::kDesktopChoice)
        return desktopAlbums;
    if (storedLocation == make::kDocumentsChoice)
        return folders.albums();
    // The last drive is used without checking that it exists, and it wins over the plain folder
    // check below.
    if (!lastDrive.isEmpty() && withSlash(storedLocation) == withSlash(lastDrive))
        return withSlash(lastDrive) + make::kAlbumSubfolder;
    if (QFileInfo(storedLocation).isDir())
        return withSlash(storedLocation) + make::kAlbumSubfolder;
    // A stored place that is no existing folder falls back to the desktop's album folder.
    return desktopAlbums;
}

QString albumDisplayName(const QString& albumPath) {
    // Drops the folder and the text from the last ".", so "a.b.alb" gives "a.b".
    QString name = QFileInfo(albumPath).completeBaseName();
    constexpr qsizetype kShownCharacters = 20;
    if (name.size() > kShownCharacters) {
        // Never cut a character that takes two code units in half.
        qsizetype cut = kShownCharacters;
        // With 25 code units whose 20th is a high surrogate, the cut moves to 19, giving 19 units
        // plus "...".
        if (name.at(cut - 1).isHighSurrogate())
            --cut;
        name = name.left(cut) + QStringLiteral("...");
    }
    return name + QStringLiteral(".alb");
}

std::optional<FileDialogRequest> openFileRequest(const QString& kind, const QString& startFolder) {
    FileDialogRequest request;
    request.startFolder = startFolder;
    if (kind.compare(u"alb", Qt::CaseInsensitive) == 0) {
        request.title = QStringLiteral("打开一辑岚影相册...");
        request.filters = {{QStringLiteral("岚影相册文件"), QStringLiteral("*.alb")}};
        request.defaultSuffix = QStringLiteral("alb");
    } else if (kind.compare(u"lylst", Qt::CaseInsensitive) == 0) {
        request.title = QStringLiteral("请选择一个清单文件");
        request.filters = {{QStringLiteral("岚影mp3清单(*.lylst)"), QStringLiteral("*.lylst")}};
        request.defaultSuffix = QStringLiteral("lylst");
    } else {
        return std::nullopt;
    }
    return request;
}

} // namespace lyalbum::ui
