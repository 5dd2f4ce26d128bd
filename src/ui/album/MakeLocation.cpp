#include "MakeLocation.h"

#include "core/shell/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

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

bool sysFlag(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(1) == "1";
}

// Linux says per disk whether it is removable; a partition asks the disk it belongs to. Disks on
// USB count as removable whatever they say, since external hard disks mostly claim not to be.
bool isRemovableDevice(const QString& device) {
    if (!device.startsWith(u"/dev/"))
        return false;
    const QString name = QFileInfo(device).canonicalFilePath().section(u'/', -1);
    QString node = QFileInfo(QStringLiteral("/sys/class/block/") + name).canonicalFilePath();
    if (node.isEmpty())
        return false;
    if (QFileInfo::exists(node + u"/partition"))
        node = QFileInfo(node).path();
    return node.contains(u"/usb") || sysFlag(node + u"/removable");
}

} // namespace

QList<Volume> mountedVolumes() {
    QList<Volume> volumes;
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes()) {
        Volume volume;
        volume.root = storage.rootPath();
        volume.device = QString::fromLocal8Bit(storage.device());
        volume.ready = storage.isValid() && storage.isReady();
        volume.readOnly = storage.isReadOnly();
        volume.writable = QFileInfo(volume.root).isWritable();
        volume.removable = isRemovableDevice(volume.device);
        volumes.append(volume);
    }
    return volumes;
}

QString lastFixedDrive(const QList<Volume>& volumes) {
    for (auto it = volumes.crbegin(); it != volumes.crend(); ++it) {
        // Memory, process and overlay file systems have no device of their own.
        if (it->device.startsWith(u"/dev/") && it->ready && !it->readOnly && it->writable && !it->removable)
            return withSlash(it->root);
    }
    return {};
}

QString lastFixedDrive() {
    return lastFixedDrive(mountedVolumes());
}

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
