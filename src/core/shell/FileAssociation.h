#pragma once
// Registers album files with the desktop (freedesktop.org), so that double-clicking an ".alb"
// file starts the program with that file as its argument: a MIME type for "*.alb" with its
// description and icon, and a desktop entry that opens it, all under the user's data folder.
//
// The entry names the installed executable. Copying the executable elsewhere (the settings
// folder) would not keep the association working here: a program on Linux needs its libraries
// and plug-ins beside it, and an installed one is updated in place by the package manager.

#include "core/common/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace lyalbum::shell {

inline const QString kAlbumMimeType = QStringLiteral("application/x-lyalbum-album");
inline const QString kAlbumTypeDescription = QStringLiteral("岚影音乐电子相册.alb");
inline const QString kDesktopEntryName = QStringLiteral("lyalbum.desktop");
inline const QString kIconName = QStringLiteral("lyalbum");
// What the menu entry says when the association is set.
inline const QString kAssociationDoneMessage = QStringLiteral("设置完成，您可以直接双击【alb】文件打开了！");

// Runs one external program with an argument list (never through a shell) and waits for it.
// False when the program is not installed; its own exit status is not the caller's concern. The
// platform layer has the one that starts processes.
using CommandRunner = std::function<bool(const QString& program, const QStringList& arguments)>;

struct AssociationFiles {
    QString mimePackage;  // <data>/mime/packages/lyalbum-album.xml
    QString desktopEntry; // <data>/applications/lyalbum.desktop
    QStringList icons;    // <data>/icons/hicolor/<n>x<n>/{apps,mimetypes}/…png
};

// Writes the MIME package, the icons and the desktop entry under dataHome (empty: the user's
// data folder, $XDG_DATA_HOME or ~/.local/share), each file replaced atomically, then asks run for
// update-mime-database, update-desktop-database and "xdg-mime default". Running it again writes
// the same bytes. The error names a file that could not be written; the commands' absence or
// failure is not an error.
Result<AssociationFiles> registerAlbumAssociation(const QString& executablePath, const QString& dataHome,
                                                  const CommandRunner& run);

// The executable to register: the AppImage file when running from one, else this program.
QString currentExecutable();

// The pieces, for tests and for anyone who wants to look before writing.
QByteArray albumMimePackage();
QByteArray albumDesktopEntry(const QString& executablePath);
// One path as an Exec argument of a desktop entry: quoted and escaped where the Desktop Entry
// rules ask for it, "%" doubled, then escaped as a desktop-file string value.
QString desktopExecArgument(const QString& path);

} // namespace lyalbum::shell
