#pragma once
// The desktop of a Linux session: freedesktop "open", the mounted volumes, the MIME and desktop
// entry tools, external commands started with argument lists, and Qt Multimedia's devices.

#include "Desktop.h"

#include <QDBusConnection>
#include <QObject>

#include <memory>
#include <optional>

namespace lyalbum::platform {

class DbusInhibitors;

class LinuxDesktop final : public Desktop {
public:
    // The inhibitors ask the user's session bus and the system bus, once something is kept awake.
    LinuxDesktop();
    // They ask these buses instead (tests: a private bus with fake services on it).
    LinuxDesktop(const QDBusConnection& session, const QDBusConnection& system);
    ~LinuxDesktop() override;

    bool openPath(const QString& path) override;
    bool openUrl(const QUrl& url) override;
    QString lastFixedDrive() override;
    Result<shell::AssociationFiles> registerAlbumType(const QString& executablePath) override;
    void runShutdownCommand(const QStringList& command, ShutdownDone done) override;
    bool hasAudioOutput() override;
    void keepAwake(Awake what, bool on, const QString& reason) override;

    // The inhibitors, once made (tests wait for their answers).
    DbusInhibitors* inhibitors() const { return inhibitors_.get(); }

private:
    QObject commands_; // the shutdown commands running
    std::optional<std::pair<QDBusConnection, QDBusConnection>> buses_;
    std::unique_ptr<DbusInhibitors> inhibitors_;
};

// Runs one external program found on the PATH with an argument list (never through a shell) and
// waits for it, at most 30 seconds. False when it is not installed or could not start; its own
// exit status is not the caller's concern. The command runner registerAlbumType uses.
bool runIfInstalled(const QString& program, const QStringList& arguments);

} // namespace lyalbum::platform
