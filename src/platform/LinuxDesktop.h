#pragma once
// The desktop of a Linux session: freedesktop "open", the mounted volumes, the MIME and desktop
// entry tools, external commands started with argument lists, and Qt Multimedia's devices.

#include "Desktop.h"

#include <QObject>

namespace lyalbum::platform {

class LinuxDesktop final : public Desktop {
public:
    bool openPath(const QString& path) override;
    bool openUrl(const QUrl& url) override;
    QString lastFixedDrive() override;
    Result<shell::AssociationFiles> registerAlbumType(const QString& executablePath) override;
    void runShutdownCommand(const QStringList& command, ShutdownDone done) override;
    bool hasAudioOutput() override;

private:
    QObject commands_; // the shutdown commands running
};

// Runs one external program found on the PATH with an argument list (never through a shell) and
// waits for it, at most 30 seconds. False when it is not installed or could not start; its own
// exit status is not the caller's concern. The command runner registerAlbumType uses.
bool runIfInstalled(const QString& program, const QStringList& arguments);

} // namespace lyalbum::platform
