#pragma once
// Playback tests need a sound server. Where one answers (.ci/run starts one), it is used; where
// none does, this starts a PulseAudio daemon with a null sink in a folder of its own and stops
// that one (by its process id) at the end. No server at all is a failure, never a skip.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

namespace lyalbum::test {

class SoundServer {
public:
    SoundServer() {
        if (answers())
            return;
        runtime_ = std::make_unique<QTemporaryDir>();
        qputenv("PULSE_RUNTIME_PATH", QFile::encodeName(runtime_->path()));
        qunsetenv("PULSE_SERVER");
        QProcess daemon;
        // Off any session bus: two daemons on one bus (the tests' own, shared by every test process
        // running side by side) refuse to start each other's second.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=") + runtime_->filePath(QStringLiteral("no-bus")));
        daemon.setProcessEnvironment(environment);
        daemon.start(QStringLiteral("pulseaudio"),
                     {"--daemonize=yes", "--exit-idle-time=-1", "-n", "--use-pid-file=yes",
                      "--load=module-null-sink sink_name=null", "--load=module-native-protocol-unix"});
        if (!daemon.waitForFinished(15000) || daemon.exitCode() != 0) {
            why_ = "pulseaudio did not start: " + daemon.readAllStandardError().toStdString();
            return;
        }
        for (int i = 0; i < 50 && !answers(); ++i)
            QThread::msleep(100);
        QFile pidFile(QDir(runtime_->path()).filePath("pid"));
        if (pidFile.open(QIODevice::ReadOnly))
            pid_ = pidFile.readAll().trimmed().toLongLong();
        if (!answers())
            why_ = "pulseaudio started but does not answer";
    }
    ~SoundServer() {
        if (pid_ <= 0)
            return;
        ::kill(static_cast<pid_t>(pid_), SIGTERM);
        // Gone (its socket closed) before its folder is removed.
        for (int i = 0; i < 50 && answers(); ++i)
            QThread::msleep(50);
    }
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    bool ready() const { return why_.empty(); }
    const std::string& why() const { return why_; }

private:
    static bool answers() {
        QProcess info;
        info.start(QStringLiteral("pactl"), {"info"});
        return info.waitForFinished(5000) && info.exitStatus() == QProcess::NormalExit &&
               info.exitCode() == 0;
    }

    std::unique_ptr<QTemporaryDir> runtime_;
    qint64 pid_ = 0;
    std::string why_;
};

// The one server of a test process: the process's sound system stays connected to the server it
// found first, so one must never be stopped and another started under it between two suites.
// Stopped when the process ends.
inline SoundServer& sharedSoundServer() {
    static SoundServer server;
    return server;
}

} // namespace lyalbum::test
