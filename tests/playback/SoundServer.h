#pragma once
// Playback tests need a sound server. Where one answers (.ci/run starts one), it is used; where
// none does, SoundServer starts a PulseAudio daemon with a null sink in a folder of its own, points
// the process at it and stops it (by its process id) at the end. No server at all is a failure,
// never a skip.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <memory>
#include <string>

namespace lyalbum::test {

// A server of a test's own, at its own address, which the test stops and starts again (a sound
// server restarted, or one that crashed, under a playing song). The process's own server is left
// alone: the test points the player at this one through PULSE_SERVER.
class OwnSoundServer {
public:
    OwnSoundServer() { start(); }
    ~OwnSoundServer() { stop(); }
    OwnSoundServer(const OwnSoundServer&) = delete;
    OwnSoundServer& operator=(const OwnSoundServer&) = delete;

    QString address() const { return QStringLiteral("unix:") + runtime_.filePath(QStringLiteral("native")); }
    bool ready() const { return why_.empty(); }
    const std::string& why() const { return why_; }

    bool start() {
        QProcess daemon;
        daemon.setProcessEnvironment(environment());
        daemon.start(QStringLiteral("pulseaudio"),
                     {"--daemonize=yes", "--exit-idle-time=-1", "-n", "--use-pid-file=yes",
                      "--load=module-null-sink sink_name=null", "--load=module-native-protocol-unix"});
        if (!daemon.waitForFinished(15000) || daemon.exitCode() != 0) {
            why_ = "pulseaudio did not start: " + daemon.readAllStandardError().toStdString();
            return false;
        }
        for (int i = 0; i < 50 && !answers(); ++i)
            QThread::msleep(100);
        QFile pidFile(QDir(runtime_.path()).filePath("pid"));
        if (pidFile.open(QIODevice::ReadOnly))
            pid_ = pidFile.readAll().trimmed().toLongLong();
        why_ = answers() ? std::string() : "pulseaudio started but does not answer";
        return ready();
    }

    // Stopped where it stands (SIGSTOP) or going on again: a server that hangs, its socket open.
    void freeze(bool frozen) {
        if (pid_ > 0)
            ::kill(static_cast<pid_t>(pid_), frozen ? SIGSTOP : SIGCONT);
    }

    // Gone: its socket closed before this returns.
    void stop() {
        if (pid_ <= 0)
            return;
        ::kill(static_cast<pid_t>(pid_), SIGTERM);
        pid_ = 0;
        for (int i = 0; i < 100 && answers(); ++i)
            QThread::msleep(50);
    }

private:
    QProcessEnvironment environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"), runtime_.path());
        environment.remove(QStringLiteral("PULSE_SERVER"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=") + runtime_.filePath(QStringLiteral("no-bus")));
        return environment;
    }
    bool answers() const {
        QProcess info;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PULSE_SERVER"), address());
        info.setProcessEnvironment(environment);
        info.start(QStringLiteral("pactl"), {"info"});
        return info.waitForFinished(5000) && info.exitStatus() == QProcess::NormalExit &&
               info.exitCode() == 0;
    }

    QTemporaryDir runtime_;
    qint64 pid_ = 0;
    std::string why_;
};

// The server the playback tests use: the one that answers, else one of their own.
class SoundServer {
public:
    SoundServer() {
        if (answers())
            return;
        own_ = std::make_unique<OwnSoundServer>();
        if (own_->ready())
            qputenv("PULSE_SERVER", own_->address().toUtf8());
    }
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    bool ready() const { return !own_ || own_->ready(); }
    const std::string& why() const {
        static const std::string none;
        return own_ ? own_->why() : none;
    }

private:
    static bool answers() {
        QProcess info;
        info.start(QStringLiteral("pactl"), {"info"});
        return info.waitForFinished(5000) && info.exitStatus() == QProcess::NormalExit &&
               info.exitCode() == 0;
    }

    std::unique_ptr<OwnSoundServer> own_;
};

// The one server of a test process: the process's sound system stays connected to the server it
// found first, so one must never be stopped and another started under it between two suites.
// Stopped when the process ends.
inline SoundServer& sharedSoundServer() {
    static SoundServer server;
    return server;
}

} // namespace lyalbum::test
