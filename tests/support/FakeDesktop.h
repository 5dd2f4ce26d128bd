#pragma once
// A desktop for tests: nothing real happens, everything asked is recorded, and it is strict. A
// test that expects an "open" or the shutdown command says so first (allowOpen, allowShutdown);
// any other such call fails the test. Registering the album type needs a prepared answer
// (registerAnswer) or a folder to write the files into (associationDataHome), else it fails the
// test too. lastFixedDrive and hasAudioOutput only answer what the test set.
//
//     FakeDesktop desktop;
//     desktop.allowOpen = true;
//     desktop.openAnswer = false;          // the browser fails
//     … → desktop.openedUrls, desktop.openedPaths

#include "platform/Desktop.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace lyalbum::test {

class FakeDesktop final : public platform::Desktop {
public:
    // --- openPath, openUrl ------------------------------------------------------------------
    bool allowOpen = false;  // unless set, an "open" fails the test
    bool openAnswer = true;  // what an allowed "open" answers
    QStringList openedPaths; // every openPath, in order (refused ones too)
    QList<QUrl> openedUrls;  // every openUrl, in order (refused ones too)

    // --- lastFixedDrive ---------------------------------------------------------------------
    QString fixedDrive; // the answer; empty: no such drive

    // --- registerAlbumType ------------------------------------------------------------------
    // The answer when set. Otherwise the program's own file writer writes under
    // associationDataHome; the desktop's tools it would run are recorded in toolCommands (the
    // program first) and answered as not installed.
    std::optional<Result<shell::AssociationFiles>> registerAnswer;
    QString associationDataHome;
    QStringList registeredExecutables;
    QList<QStringList> toolCommands;

    // --- runShutdownCommand -----------------------------------------------------------------
    bool allowShutdown = false;  // unless set, running the command fails the test
    Result<void> shutdownAnswer; // what an allowed command answers
    QList<QStringList> shutdownCommands;

    // --- hasAudioOutput ---------------------------------------------------------------------
    bool audioOutput = true;

    // --- keepAwake ------------------------------------------------------------------------------
    // What is held now, and every call in order ("screen on", "computer off" …).
    bool screenKeptAwake = false;
    bool computerKeptAwake = false;
    QStringList awakeCalls;

    bool openPath(const QString& path) override;
    bool openUrl(const QUrl& url) override;
    QString lastFixedDrive() override { return fixedDrive; }
    Result<shell::AssociationFiles> registerAlbumType(const QString& executablePath) override;
    // Answers at once, as a command that ends before the caller looks again.
    void runShutdownCommand(const QStringList& command, ShutdownDone done) override;
    bool hasAudioOutput() override { return audioOutput; }
    void keepAwake(platform::Awake what, bool on, const QString& reason) override;
};

} // namespace lyalbum::test
