#pragma once
// Everything the program asks of the desktop it runs on, behind one interface: the program gets
// the Linux one (LinuxDesktop), tests a strict fake that records what was asked.

#include "core/common/Result.h"
#include "core/shell/FileAssociation.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace lyalbum::platform {

// What the program may keep the desktop from doing while it works: blanking and locking the
// screen when the user is idle (a slideshow, full screen), and suspending the computer (music,
// sleep mode's count-down to its own shutdown).
enum class Awake {
    Screen,
    Computer,
};

class Desktop {
public:
    Desktop() = default;
    virtual ~Desktop() = default;
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // The desktop's "open" for a local file (its own program) and for a web page (the browser).
    // Whether something was opened.
    virtual bool openPath(const QString& path) = 0;
    virtual bool openUrl(const QUrl& url) = 0;

    // The root, ending with "/", of the last mounted volume that lives on a real device, is ready,
    // writable by the user and not removable; empty when there is none.
    virtual QString lastFixedDrive() = 0;

    // Makes double-clicking an album file start executablePath with it (see FileAssociation.h).
    virtual Result<shell::AssociationFiles> registerAlbumType(const QString& executablePath) = 0;

    // Runs the command that switches the machine off: the program first, then its arguments, never
    // through a shell. The window goes on meanwhile (a slow command, a password prompt of the
    // system); `done` is called once, on the caller's thread, with a message to show when the
    // command cannot start or does not succeed.
    using ShutdownDone = std::function<void(Result<void>)>;
    virtual void runShutdownCommand(const QStringList& command, ShutdownDone done) = 0;

    // Whether there is at least one audio output device.
    virtual bool hasAudioOutput() = 0;

    // Holds (on) or releases (off) the desktop's inhibitor for what; reason is shown by the
    // desktop. Best effort: where the desktop offers none, nothing happens and nothing is said.
    virtual void keepAwake(Awake what, bool on, const QString& reason) = 0;
};

} // namespace lyalbum::platform
