// Test runner: every test process gets its own temporary home, so nothing touches the real one.
// A QApplication (not only a GUI one), so that window tests can make widgets.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QTemporaryDir home(QDir::tempPath() + "/lyalbum-test-home-XXXXXX");
    if (!home.isValid())
        return 2;
    const QByteArray root = home.path().toUtf8();
    qputenv("HOME", root);
    qputenv("XDG_CONFIG_HOME", root + "/.config");
    qputenv("XDG_DATA_HOME", root + "/.local/share");
    qputenv("XDG_CACHE_HOME", root + "/.cache");
    qputenv("XDG_RUNTIME_DIR", root + "/runtime");
    QDir().mkpath(home.path() + "/runtime");
    QFile::setPermissions(home.path() + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // No test reaches the user's session bus or the system bus (logind): only the tests' own bus,
    // when .ci/run marks it as such, and the buses tests start themselves (PrivateBus.h).
    const QByteArray testBus = qgetenv("LYALBUM_TEST_BUS");
    if (testBus.isEmpty() || testBus != qgetenv("DBUS_SESSION_BUS_ADDRESS"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + root + "/runtime/no-session-bus");
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + root + "/runtime/no-system-bus");
    // Whatever the shell had (xcb, wayland): window tests expect the offscreen screen's fixed
    // size and no desktop of their own.
    qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
