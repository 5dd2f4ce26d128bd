#pragma once
// Which of Qt's window platforms the program starts on, decided from the session's environment
// before the application exists. On a Wayland session that also offers X11 (XWayland) the program
// runs on X11: the desktop lyrics keep a stored place and stay above other windows there, which a
// Wayland window can neither have nor ask for. A platform the user set (QT_QPA_PLATFORM) wins.

#include <QByteArray>
#include <QString>

#include <functional>

namespace lyalbum::platform {

struct SessionEnvironment {
    QString qpaPlatform;    // QT_QPA_PLATFORM
    QString x11Display;     // DISPLAY
    QString waylandDisplay; // WAYLAND_DISPLAY
};

struct PlatformChoice {
    QByteArray platform; // handed to Qt as -platform; empty: Qt's own choice
    QString failure;     // why the program cannot start here, in Chinese; empty when it can
};

// hasPlugin answers whether Qt's platform plugin of that name ("xcb", "wayland") is installed.
PlatformChoice choosePlatform(const SessionEnvironment& session,
                              const std::function<bool(const QString& plugin)>& hasPlugin);

// Whether windows on Qt's platform of that name are placed by the desktop alone (Wayland): a
// program can neither move its windows nor know where they stand, keep one above the others, or
// cover a screen except by asking for full screen.
bool windowsPlaceThemselves(QStringView platformName);

// The environment of this process, and the plugins beside the Qt libraries it runs with.
SessionEnvironment currentSession();
bool platformPluginInstalled(const QString& plugin);

} // namespace lyalbum::platform
