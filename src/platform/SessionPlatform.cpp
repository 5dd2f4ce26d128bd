/*
 * Picks Qt's window platform from the session's environment. A set QT_QPA_PLATFORM leaves the
 * choice to Qt; otherwise xcb comes before wayland, each taken only when its display variable is
 * set and its plugin is present. When no pair fits, it returns no platform and a message naming
 * what is missing. hasPlugin is passed in, so callers decide how plugins are found;
 * platformPluginInstalled looks in Qt's plugin folder.
 */
#include "SessionPlatform.h"

#include <QDir>
#include <QLibraryInfo>

namespace lyalbum::platform {

bool windowsPlaceThemselves(QStringView platformName) {
    // A prefix test, so a name such as "wayland-egl" also counts.
    return platformName.startsWith(u"wayland");
}

PlatformChoice choosePlatform(const SessionEnvironment& session,
                              const std::function<bool(const QString& plugin)>& hasPlugin) {
    if (!session.qpaPlatform.isEmpty())
        return {};
    const bool x11 = !session.x11Display.isEmpty();
    const bool wayland = !session.waylandDisplay.isEmpty();
    // Example: DISPLAY=:0 and WAYLAND_DISPLAY=wayland-0 with both plugins gives xcb; without the
    // xcb plugin the next test gives wayland.
    if (x11 && hasPlugin(QStringLiteral("xcb")))
        return {"xcb", {}};
    if (wayland && hasPlugin(QStringLiteral("wayland")))
        return {"wayland", {}};
    if (wayland)
        return {
            {},
            QStringLiteral("岚影音乐电子相册在这个 Wayland 桌面上打不开窗口：没有找到 Qt 的 Wayland 支持。\n"
                           "请安装 qt6-wayland 软件包（sudo apt install qt6-wayland），或在桌面上启用 "
                           "XWayland，然后再运行。\n")};
    if (x11)
        return {{},
                QStringLiteral("岚影音乐电子相册打不开窗口：没有找到 Qt 的 X11 支持（libqt6gui6 的 xcb "
                               "插件）。请重新安装 libqt6gui6 后再运行。\n")};
    return {
        {},
        QStringLiteral("岚影音乐电子相册需要图形桌面，但没有找到显示器（DISPLAY 和 WAYLAND_DISPLAY "
                       "都没有设置）。\n请在桌面上运行；在没有显示器的机器上可以用虚拟显示器运行：xvfb-run "
                       "./run\n")};
}

SessionEnvironment currentSession() {
    return {qEnvironmentVariable("QT_QPA_PLATFORM"), qEnvironmentVariable("DISPLAY"),
            qEnvironmentVariable("WAYLAND_DISPLAY")};
}

bool platformPluginInstalled(const QString& plugin) {
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    // The pattern for "xcb" is *qxcb*, which matches a file name such as libqxcb.so.
    return !platforms.entryList({QStringLiteral("*q%1*").arg(plugin)}, QDir::Files).isEmpty();
}

} // namespace lyalbum::platform
