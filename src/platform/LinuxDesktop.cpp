/*
 * Implements Desktop for Linux by handing each request to Qt or to the other platform files:
 * opening goes through QDesktopServices, the drive through mountedVolumes, and the file type
 * through registerAlbumAssociation with runIfInstalled as its runner. Each shutdown command runs
 * as a QProcess child of commands_, with a deadline timer, and answers once through a shared
 * callback. The inhibitors, and the D-Bus connections they use, are made on the first keepAwake
 * that turns something on.
 */
#include "LinuxDesktop.h"

#include "AudioDevicesPlugin.h"
#include "DbusInhibitors.h"
#include "Volumes.h"

#include "core/plugins/PluginLibrary.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

namespace lyalbum::platform {

namespace {

constexpr int kToolTimeoutMs = 30000;
// Long enough for a slow system to take the request; shutting down itself goes on afterwards.
constexpr int kShutdownTimeoutMs = 60000;

QString quoted(const QString& program) {
    return u'“' + program + u'”';
}

} // namespace

bool runIfInstalled(const QString& program, const QStringList& arguments) {
    // findExecutable searches PATH; an empty result means the tool is not installed.
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return false;
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(path, arguments);
    if (!process.waitForStarted())
        return false;
    // A tool that runs past 30 s is killed and waited for, so the QProcess is not destroyed while
    // it runs. It still counts as run, as does a non-zero exit.
    if (!process.waitForFinished(kToolTimeoutMs)) {
        process.kill();
        process.waitForFinished();
    }
    return true;
}

bool LinuxDesktop::openPath(const QString& path) {
    // An empty path is refused before it can become an empty file URL.
    return !path.isEmpty() && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool LinuxDesktop::openUrl(const QUrl& url) {
    return url.isValid() && QDesktopServices::openUrl(url);
}

QString LinuxDesktop::lastFixedDrive() {
    return platform::lastFixedDrive(mountedVolumes());
}

Result<shell::AssociationFiles> LinuxDesktop::registerAlbumType(const QString& executablePath) {
    return shell::registerAlbumAssociation(executablePath, shell::DesktopFolders::ofSession(),
                                           runIfInstalled);
}

void LinuxDesktop::runShutdownCommand(const QStringList& command, ShutdownDone done) {
    if (command.isEmpty() || command.constFirst().isEmpty()) {
        done(Error{ErrorKind::InvalidInput, QStringLiteral("没有设定关机命令，无法自动关机。")});
        return;
    }
    const QString program = command.constFirst();
    // Parented to commands_, so commands still running go away with the LinuxDesktop; the timer is
    // the process's child and goes with it.
    auto* process = new QProcess(&commands_);
    auto* deadline = new QTimer(process);
    // The first of start failure, end or timeout answers; what follows it is not told again.
    auto finish = [process, done = std::move(done), answered = false](Result<void> result) mutable {
        if (answered)
            return;
        answered = true;
        process->deleteLater();
        done(std::move(result));
    };
    // Shared because three connections call it: copies of the lambda would each keep their own
    // answered flag and could answer more than once.
    auto answer = std::make_shared<decltype(finish)>(std::move(finish));
    QObject::connect(
        process, &QProcess::errorOccurred, process, [answer, program](QProcess::ProcessError error) {
            // Only a failed start answers here; a crash or a timeout is answered by finished or by
            // the deadline.
            if (error == QProcess::FailedToStart)
                (*answer)(
                    Error{ErrorKind::Io,
                          QStringLiteral("无法运行关机命令%1，请检查关机命令的设置。").arg(quoted(program))});
        });
    QObject::connect(
        process, &QProcess::finished, process, [answer, program](int exitCode, QProcess::ExitStatus status) {
            if (status != QProcess::NormalExit)
                (*answer)(Error{ErrorKind::Io, QStringLiteral("关机命令%1意外中止。").arg(quoted(program))});
            else if (exitCode != 0)
                (*answer)(Error{ErrorKind::Io, QStringLiteral("关机命令%1出错（退出码 %2），电脑没有关机。")
                                                   .arg(quoted(program))
                                                   .arg(exitCode)});
            else
                (*answer)({});
        });
    deadline->setSingleShot(true);
    // Answers before the kill, so the crash exit that the kill brings about finds the call already
    // answered and is not reported too.
    QObject::connect(deadline, &QTimer::timeout, process, [answer, process, program] {
        (*answer)(
            Error{ErrorKind::Io, QStringLiteral("关机命令%1没有按时结束，已被停止。").arg(quoted(program))});
        process->kill();
    });
    // The command's output and error go to the program's own streams instead of being captured.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    deadline->start(kShutdownTimeoutMs);
    process->start(program, command.mid(1));
}

bool LinuxDesktop::hasAudioOutput() {
    // Without the plugin (an install with a part missing) the player tries, and says what it finds.
    const AudioDevicesPlugin* devices = plugins::plugin<AudioDevicesPlugin>();
    // A missing plugin counts as having audio output.
    return !devices || devices->hasAudioOutput();
}

LinuxDesktop::LinuxDesktop() = default;

LinuxDesktop::LinuxDesktop(const QDBusConnection& session, const QDBusConnection& system)
    : buses_(std::in_place, session, system) {}

LinuxDesktop::~LinuxDesktop() = default;

void LinuxDesktop::keepAwake(Awake what, bool on, const QString& reason) {
    if (!inhibitors_) {
        if (!on)
            return; // nothing was ever held
        // Connected only now: a program that never needs it never reaches the buses.
        if (!buses_)
            buses_.emplace(QDBusConnection::sessionBus(), QDBusConnection::systemBus());
        // Uses buses_, whether the test constructor gave them or they were filled just above.
        inhibitors_ = std::make_unique<DbusInhibitors>(buses_->first, buses_->second);
    }
    inhibitors_->set(what, on, reason);
}

} // namespace lyalbum::platform
