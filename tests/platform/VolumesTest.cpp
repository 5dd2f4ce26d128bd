// The volumes the program sees and the last fixed drive it chooses among them.
#include "platform/Volumes.h"
#include "platform/LinuxDesktop.h"

#include <QFileInfo>
#include <QStorageInfo>

#include <gtest/gtest.h>

#include <algorithm>

namespace lyalbum::platform {
namespace {

TEST(Volumes, LastFixedDriveIsTheLastMountedWritableFixedVolume) {
    const Volume root{"/", "/dev/sda1", true, false, false, false};
    const Volume data{"/mnt/data", "/dev/sda3", true, false, true, false};
    const Volume usb{"/media/stick", "/dev/sdb1", true, false, true, true};
    const Volume readOnly{"/mnt/cd", "/dev/sr0", true, true, true, false};
    const Volume memory{"/tmp", "tmpfs", true, false, true, false};
    const Volume notReady{"/mnt/gone", "/dev/sdc1", false, false, true, false};
    const Volume backup{"/mnt/backup", "/dev/sdd1", true, false, true, false};
    const struct {
        QList<Volume> volumes;
        QString expected;
    } cases[] = {
        {{root, data}, "/mnt/data/"},
        {{data, usb}, "/mnt/data/"},              // a stick is passed over
        {{data, readOnly, memory}, "/mnt/data/"}, // so are read-only and memory file systems
        {{data, notReady}, "/mnt/data/"},
        {{data, backup}, "/mnt/backup/"}, // the last mounted of two
        {{backup, data}, "/mnt/data/"},
        {{root}, ""}, // not writable by the user: nothing to offer
        {{}, ""},
        {{Volume{"/srv/home/", "/dev/nvme0n1p2", true, false, true, false}}, "/srv/home/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lastFixedDrive(c.volumes), c.expected) << c.expected.toStdString();
}

TEST(Volumes, TheSystemsOwnPlacesAreNeverOfferedEvenWhenWritable) {
    const Volume data{"/media/数据", "/dev/sda3", true, false, true, false};
    const auto writable = [](const char* root) {
        return Volume{root, "/dev/vda1", true, false, true, false};
    };
    const struct {
        QList<Volume> volumes;
        QString expected;
    } cases[] = {
        {{data, writable("/")}, "/media/数据/"}, // the root, writable when running as root
        {{data, writable("/boot/efi")}, "/media/数据/"},
        {{data, writable("/var")}, "/media/数据/"},
        {{data, writable("/home")}, "/media/数据/"},
        {{data, writable("/etc/hosts")}, "/media/数据/"}, // a file bound into a container
        {{writable("/")}, ""},
        {{data, writable("/run/media/user/Data")}, "/run/media/user/Data/"}, // the desktop mounted it
    };
    for (const auto& c : cases)
        EXPECT_EQ(lastFixedDrive(c.volumes), c.expected) << c.expected.toStdString();
}

TEST(Volumes, TheRootFileSystemIsAmongTheMountedVolumes) {
    const QString root = QStorageInfo::root().rootPath();
    ASSERT_FALSE(root.isEmpty());
    const QList<Volume> volumes = mountedVolumes();
    const auto found =
        std::find_if(volumes.cbegin(), volumes.cend(), [&](const Volume& v) { return v.root == root; });
    ASSERT_NE(found, volumes.cend());
    EXPECT_TRUE(found->ready);
    EXPECT_FALSE(found->device.isEmpty());
}

TEST(Volumes, TheDesktopsLastFixedDriveIsAWritableFolderOrNothing) {
    const QString drive = LinuxDesktop().lastFixedDrive();
    if (drive.isEmpty())
        return; // a machine without one (a container) offers none
    EXPECT_TRUE(drive.endsWith(u'/')) << drive.toStdString();
    const QFileInfo folder(drive);
    EXPECT_TRUE(folder.isDir() && folder.isWritable()) << drive.toStdString();
}

} // namespace
} // namespace lyalbum::platform
