#include "platform/SessionPlatform.h"

#include <gtest/gtest.h>

using namespace lyalbum;
using platform::choosePlatform;
using platform::SessionEnvironment;

namespace {

struct Installed {
    bool xcb = true;
    bool wayland = true;
    bool operator()(const QString& plugin) const {
        return plugin == u"xcb" ? xcb : plugin == u"wayland" ? wayland : false;
    }
};

} // namespace

// The window's platform from the session: X11 wherever it is offered, also under Wayland
// (XWayland), so the desktop lyrics keep their place and stay on top; the user's own choice wins;
// a session the program cannot open a window on says why in Chinese instead of Qt aborting.
TEST(SessionPlatform, ChoosesFromTheSessionAndSaysWhyWhenItCannotStart) {
    const struct {
        const char* name;
        SessionEnvironment session;
        Installed installed;
        const char* platform;
        const char* failureMentions; // nullptr: starts
    } cases[] = {
        {"X11", {{}, ":0", {}}, {}, "xcb", nullptr},
        {"Wayland with XWayland", {{}, ":0", "wayland-0"}, {}, "xcb", nullptr},
        {"Wayland with XWayland, no X11 plugin", {{}, ":0", "wayland-0"}, {false, true}, "wayland", nullptr},
        {"Wayland only", {{}, {}, "wayland-0"}, {}, "wayland", nullptr},
        {"Wayland only, no Wayland plugin", {{}, {}, "wayland-0"}, {true, false}, "", "qt6-wayland"},
        {"X11, no X11 plugin", {{}, ":0", {}}, {false, false}, "", "libqt6gui6"},
        {"no display", {}, {}, "", "xvfb-run"},
        {"the user's platform", {"wayland", ":0", "wayland-0"}, {}, "", nullptr},
        {"the user's offscreen platform without a display",
         {"offscreen", {}, {}},
         {false, false},
         "",
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::PlatformChoice choice = choosePlatform(c.session, c.installed);
        EXPECT_EQ(choice.platform, QByteArray(c.platform));
        if (c.failureMentions)
            EXPECT_TRUE(choice.failure.contains(QString::fromUtf8(c.failureMentions)))
                << choice.failure.toStdString();
        else
            EXPECT_TRUE(choice.failure.isEmpty()) << choice.failure.toStdString();
    }
}

TEST(SessionPlatform, OnlyWaylandPlacesWindowsItself) {
    for (const char16_t* name : {u"wayland", u"wayland-egl", u"wayland-xcomposite-glx"})
        EXPECT_TRUE(platform::windowsPlaceThemselves(name)) << QString::fromUtf16(name).toStdString();
    for (const char16_t* name : {u"xcb", u"offscreen", u"windows", u"cocoa", u"eglfs", u""})
        EXPECT_FALSE(platform::windowsPlaceThemselves(name)) << QString::fromUtf16(name).toStdString();
}

TEST(SessionPlatform, FindsTheX11PluginOfTheQtItRunsWith) {
    // The tests run on X11 (xvfb) or offscreen: Qt's X11 plugin ships with libqt6gui6.
    EXPECT_TRUE(platform::platformPluginInstalled(QStringLiteral("xcb")));
    EXPECT_FALSE(platform::platformPluginInstalled(QStringLiteral("no-such-platform")));
}
