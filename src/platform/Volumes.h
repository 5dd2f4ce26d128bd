#pragma once
// The mounted volumes, and the "last fixed drive" the make-album dialog offers among them.

#include <QList>
#include <QString>

namespace lyalbum::platform {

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

// The root, ending with "/", of the last of volumes that lives on a real device, is ready,
// writable by the user, not removable and not one of the system's own places ("/", /boot, /usr,
// /var, /home, a file bound into a container…); empty when there is none.
QString lastFixedDrive(const QList<Volume>& volumes);

} // namespace lyalbum::platform
