#include "Volumes.h"

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace lyalbum::platform {

namespace {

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

// The system's own places are no drive to keep albums on, even where this user may write there (as
// root): the root file system, the boot and system partitions, the files bound into a container.
bool isSystemPlace(const QString& root) {
    static const QStringList systemRoots = {
        QStringLiteral("/"),     QStringLiteral("/boot"), QStringLiteral("/efi"),  QStringLiteral("/usr"),
        QStringLiteral("/var"),  QStringLiteral("/opt"),  QStringLiteral("/snap"), QStringLiteral("/etc"),
        QStringLiteral("/sys"),  QStringLiteral("/proc"), QStringLiteral("/dev"),  QStringLiteral("/tmp"),
        QStringLiteral("/home"), QStringLiteral("/root"), QStringLiteral("/run"),
    };
    QString path = root;
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    if (path.startsWith(u"/run/media/"))
        return false; // where the desktop mounts the user's other disks
    for (const QString& system : systemRoots) {
        if (path == system || (system.size() > 1 && path.startsWith(system + u'/')))
            return true;
    }
    return false;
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
        if (it->device.startsWith(u"/dev/") && it->ready && !it->readOnly && it->writable && !it->removable &&
            !isSystemPlace(it->root))
            return withSlash(it->root);
    }
    return {};
}

} // namespace lyalbum::platform
