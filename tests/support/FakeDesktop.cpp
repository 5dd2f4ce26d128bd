/*
 * Implements the fake desktop's strict calls. Each call is recorded first, then checked against
 * the test's allow flags or prepared answers. Anything unexpected becomes a non-fatal test failure
 * while the call still returns a refusal.
 */
#include "FakeDesktop.h"

#include <gtest/gtest.h>

namespace lyalbum::test {

bool FakeDesktop::openPath(const QString& path) {
    // Recorded before the check, so a refused open still appears in openedPaths.
    openedPaths.append(path);
    if (!allowOpen) {
        ADD_FAILURE() << "the desktop was asked to open " << path.toStdString();
        return false;
    }
    return openAnswer;
}

bool FakeDesktop::openUrl(const QUrl& url) {
    openedUrls.append(url);
    if (!allowOpen) {
        ADD_FAILURE() << "the desktop was asked to open " << url.toString().toStdString();
        return false;
    }
    return openAnswer;
}

Result<shell::AssociationFiles> FakeDesktop::registerAlbumType(const QString& executablePath) {
    registeredExecutables.append(executablePath);
    if (registerAnswer)
        return *registerAnswer;
    if (associationDataHome.isEmpty()) {
        ADD_FAILURE() << "the album type was registered without a prepared answer or data folder";
        return Error{ErrorKind::Io, QStringLiteral("测试没有准备文件关联。")};
    }
    // Only the test's folder: never the machine's, where the program might be installed.
    const shell::DesktopFolders folders{associationDataHome, {associationDataHome}, {}};
    // The tool runner handed to the real writer records each command, program first, and answers
    // false. The writer therefore finds no desktop tool available.
    return shell::registerAlbumAssociation(executablePath, folders,
                                           [this](const QString& program, const QStringList& arguments) {
                                               toolCommands.append(QStringList{program} + arguments);
                                               return false;
                                           });
}

void FakeDesktop::runShutdownCommand(const QStringList& command, ShutdownDone done) {
    shutdownCommands.append(command);
    if (!allowShutdown) {
        ADD_FAILURE() << "the shutdown command ran: " << command.join(u' ').toStdString();
        // The callback runs before this method returns, with an Io error when shutdown is not
        // allowed.
        done(Error{ErrorKind::Io, QStringLiteral("测试不允许关机。")});
        return;
    }
    done(shutdownAnswer);
}

void FakeDesktop::keepAwake(platform::Awake what, bool on, const QString& reason) {
    EXPECT_FALSE(reason.isEmpty()) << "the desktop shows why it is kept awake";
    const bool screen = what == platform::Awake::Screen;
    (screen ? screenKeptAwake : computerKeptAwake) = on;
    awakeCalls.append(QString::fromLatin1(screen ? "screen " : "computer ") +
                      QString::fromLatin1(on ? "on" : "off"));
}

} // namespace lyalbum::test
