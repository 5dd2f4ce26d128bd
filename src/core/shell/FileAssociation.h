#pragma once
// Registers album files with the desktop (freedesktop.org), so that double-clicking an ".alb"
// file starts the program with that file as its argument.
//
// An installed program (cmake --install, the Debian package) brings its desktop entry, MIME
// package and icons along, under the application id below; registering then writes none of them.
// A program run from its build folder writes the same files, byte for byte but for the Exec line
// that names it, under the user's data folder. Both use one id, so they never show up twice.
//
// The entry names the executable where it lies. Copying it elsewhere (the settings folder) would
// not keep the association working here: a program on Linux needs its libraries and plug-ins
// beside it, and an installed one is updated in place by the package manager.

#include "core/common/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace lyalbum::shell {

// The reverse-DNS id: <id>.desktop, <id>.metainfo.xml, the icon <id>, the MIME package <id>.xml.
inline const QString kAppId = QStringLiteral("org.lyalbum.lyalbum");
inline const QString kAlbumMimeType = QStringLiteral("application/x-lyalbum-album");
inline const QString kDesktopEntryName = kAppId + QStringLiteral(".desktop");
inline const QString kIconName = kAppId;
// What the menu entry says when it set the association, and when the package had already done it.
inline const QString kAssociationDoneMessage = QStringLiteral("设置完成，您可以直接双击【alb】文件打开了！");
inline const QString kAssociationInstalledMessage = QStringLiteral(
    "岚影音乐电子相册已经安装，【alb】文件关联已由安装包设定好，您可以直接双击【alb】文件打开了！");

// Runs one external program with an argument list (never through a shell) and waits for it.
// False when the program is not installed; its own exit status is not the caller's concern. The
// platform layer has the one that starts processes.
using CommandRunner = std::function<bool(const QString& program, const QStringList& arguments)>;

// Where the desktop looks for things.
struct DesktopFolders {
    QString dataHome;        // the user's data folder, written to
    QStringList dataFolders; // every data folder entries are read from, the user's first
    QStringList pathFolders; // the folders of $PATH, where "Exec=lyalbum" is looked up

    // This session's: $XDG_DATA_HOME (or ~/.local/share), $XDG_DATA_DIRS, $PATH.
    static DesktopFolders ofSession();
};

struct AssociationFiles {
    QString mimePackage;  // <data>/mime/packages/<id>.xml
    QString desktopEntry; // <data>/applications/<id>.desktop
    QStringList icons;    // <data>/icons/hicolor/<n>x<n>/apps/<id>.png
    // The package's own files: nothing was written.
    bool providedByPackage = false;
};

// The installed files when executablePath is an installed program that the desktop finds: it is
// the "lyalbum" that $PATH finds, and its prefix's share folder is one of the data folders and
// holds the desktop entry and the MIME package. Otherwise nothing.
std::optional<AssociationFiles> installedAssociation(const QString& executablePath,
                                                     const DesktopFolders& folders);

// For an installed program: removes only a desktop entry of the same id that an uninstalled run
// left in the user's data folder (it would hide the package's and start the other program), then
// makes the program the default for albums ("xdg-mime default"); the result says
// providedByPackage.
// Otherwise: writes the MIME package, the icons and the desktop entry under the user's data
// folder, each file replaced atomically, removes what older versions wrote under other names,
// then runs update-mime-database, update-desktop-database and "xdg-mime default". Running it
// again writes the same bytes. The error names a file that could not be written; the commands'
// absence or failure is not an error.
Result<AssociationFiles> registerAlbumAssociation(const QString& executablePath,
                                                  const DesktopFolders& folders, const CommandRunner& run);

// The executable to register: the AppImage file when running from one, else this program.
QString currentExecutable();

// The pieces, for tests and for anyone who wants to look before writing. The MIME package is the
// installed one; the desktop entry is the installed one with Exec naming executablePath.
QByteArray albumMimePackage();
QByteArray albumDesktopEntry(const QString& executablePath);
// One path as an Exec argument of a desktop entry: quoted and escaped where the Desktop Entry
// rules ask for it, "%" doubled, then escaped as a desktop-file string value.
QString desktopExecArgument(const QString& path);

} // namespace lyalbum::shell
