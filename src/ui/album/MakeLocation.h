#pragma once
// Where a new album goes and what it may be called: the stored location choice of the make-album
// dialog, the folder it stands for, the last fixed drive it offers, and the album names a file
// system everywhere can hold.

#include <QList>
#include <QString>

namespace lyalbum::shell {
class Folders;
}

namespace lyalbum::ui::make {

// The location choices as they are stored under Default / 上次相册目录.
inline const QString kDesktopChoice = QStringLiteral("桌面");
inline const QString kDocumentsChoice = QStringLiteral("我的文档>岚影音乐电子相册");
inline const QString kAlbumSubfolder = QStringLiteral("我的音乐相册/");

// One mounted volume, as much as choosing the last fixed drive needs of it.
struct Volume {
    QString root; // its mount point
    QString device;
    bool ready = false;
    bool readOnly = false;
    bool writable = false; // the user may make files at its root
    bool removable = false;
};

// The volumes mounted now, in the order they were mounted.
QList<Volume> mountedVolumes();
// The root, ending with "/", of the last mounted volume that lives on a real device, is ready,
// writable by the user and not removable; empty when there is none.
QString lastFixedDrive(const QList<Volume>& volumes);
QString lastFixedDrive();

// The album folder a stored location stands for, ending with "/": the desktop's, the data
// folder's, or the chosen folder's "我的音乐相册/". Empty and "桌面" both mean the desktop.
QString albumFolderFor(const QString& storedLocation, const shell::Folders& folders);

// Why an album cannot be called name (already trimmed), or the empty text when it can: "/" and
// control characters cannot stand in a file name here, the rest of \ : * ? " < > | cannot
// elsewhere, and the whole file name must fit the file system's 255 bytes.
QString albumNameProblem(const QString& name);

} // namespace lyalbum::ui::make
