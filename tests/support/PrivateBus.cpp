/*
 * Runs a dbus-daemon of the test process's own and reads the bus address and process id it prints.
 * connect and environment hand that address to in-process connections and to child programs. Any
 * failed step sets why_, so ready() is false and the address stays empty.
 */
#include "PrivateBus.h"

#include <QStandardPaths>

#include <csignal>

namespace lyalbum::test {

PrivateBus::PrivateBus() {
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
        why_ = "dbus-daemon is not installed";
        return;
    }
    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--config-file=" LYALBUM_SOURCE_DIR "/tests/support/private-bus.conf"),
                  QStringLiteral("--fork"), QStringLiteral("--print-address=1"),
                  QStringLiteral("--print-pid=1")});
    // --fork makes the started process exit once the daemon runs in the background, so its clean
    // exit means the bus is up.
    if (!daemon.waitForFinished(15000) || daemon.exitCode() != 0) {
        why_ = "dbus-daemon did not start: " + daemon.readAllStandardError().toStdString();
        return;
    }
    // Both --print options write to descriptor 1, so stdout holds two lines: the address, then the
    // process id.
    const QList<QByteArray> lines = daemon.readAllStandardOutput().trimmed().split('\n');
    if (lines.size() != 2) {
        why_ = "dbus-daemon did not say its address and process";
        return;
    }
    address_ = QString::fromUtf8(lines[0].trimmed());
    pid_ = lines[1].trimmed().toLongLong();
}

PrivateBus::~PrivateBus() {
    // pid_ stays 0 when starting failed, so no signal is sent then.
    if (pid_ > 0)
        ::kill(static_cast<pid_t>(pid_), SIGTERM);
}

QDBusConnection PrivateBus::connect(const QString& name) const {
    return QDBusConnection::connectToBus(address_, name);
}

QProcessEnvironment PrivateBus::environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
    return environment;
}

PrivateBus& sharedPrivateBus() {
    // Made on the first call and destroyed at process exit, so every test in a process shares one
    // daemon.
    static PrivateBus bus;
    return bus;
}

} // namespace lyalbum::test
