#pragma once
// Where a new album goes and what it may be called: the stored location choice of the make-album
// dialog, the folder it stands for, and the album names a file system everywhere can hold. The
// last fixed drive it offers comes from the desktop (platform::Desktop).

#include <QString>

namespace lyalbum::shell {
class Folders;
}

namespace lyalbum::ui::make {

// The location choices as they are stored under Default / 上次相册目录.
inline const QString kDesktopChoice = QStringLiteral("桌面");
inline const QString kDocumentsChoice = QStringLiteral("我的文档>岚影音乐电子相册");
inline const QString kAlbumSubfolder = QStringLiteral("我的音乐相册/");

// The album folder a stored location stands for, ending with "/": the desktop's, the data
// folder's, or the chosen folder's "我的音乐相册/". Empty and "桌面" both mean the desktop.
QString albumFolderFor(const QString& storedLocation, const shell::Folders& folders);

// Why an album cannot be called name (already trimmed), or the empty text when it can: "/" and
// control characters cannot stand in a file name here, the rest of \ : * ? " < > | cannot
// elsewhere, and the whole file name must fit the file system's 255 bytes.
QString albumNameProblem(const QString& name);

} // namespace lyalbum::ui::make
