#pragma once
// A session bus of the test process's own: one dbus-daemon (tests/support/private-bus.conf: no
// service starts on demand on it), stopped by its process id when the process ends. Never the
// user's session bus, where a test's player or fake screen saver would reach the real desktop; and
// not the bus .ci/run shares between the tests either, because ctest runs tests side by side and
// their well-known names (the player's, the fake portal's) would meet there. Without dbus-daemon,
// ready() is false and the tests that need a bus skip.
//
//     PrivateBus& bus = sharedPrivateBus();
//     if (!bus.ready()) GTEST_SKIP() << bus.why();
//     QDBusConnection program = bus.connect("program");

#include <QDBusConnection>
#include <QProcess>
#include <QString>

#include <string>

namespace lyalbum::test {

class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool ready() const { return why_.empty(); }
    const std::string& why() const { return why_; }
    const QString& address() const { return address_; }

    // A connection of its own to the bus, under name (one per role: the program, a client, a fake
    // service), so that messages really cross the bus.
    QDBusConnection connect(const QString& name) const;
    // The environment for a client program (playerctl) that should see this bus.
    QProcessEnvironment environment() const;

private:
    QString address_;
    qint64 pid_ = 0;
    std::string why_;
};

// The one bus of a test process.
PrivateBus& sharedPrivateBus();

} // namespace lyalbum::test
