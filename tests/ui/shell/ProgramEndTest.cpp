// The real program, started offscreen with a song on its command line, ended by the system: a
// signal takes the exit path, without its question.
#include "core/player/Playlist.h"
#include "core/shell/Folders.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

using namespace lyalbum;

namespace {

// The program's own home: its settings, its one-key list and its run folders.
struct ProgramHome {
    QTemporaryDir home;
    QString song = home.filePath("music/歌.mp3");
    shell::Folders folders = shell::Folders::forDocuments(home.filePath("Documents"));

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString root = home.path();
        env.insert("HOME", root);
        env.insert("XDG_CONFIG_HOME", root + "/.config");
        env.insert("XDG_DATA_HOME", root + "/.local/share");
        env.insert("XDG_CACHE_HOME", root + "/.cache");
        env.insert("XDG_RUNTIME_DIR", root + "/runtime");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        return env;
    }
    // Its folders and its song, and the program to start with them.
    void prepare(QProcess& program) const {
        QDir().mkpath(home.filePath("music"));
        QDir().mkpath(home.filePath("runtime"));
        test::writeAll(song, QByteArray(4096, '\0'));
        program.setProcessEnvironment(environment());
    }
    QString settingsText() const { return QString::fromUtf8(test::readAll(folders.settingsFilePath())); }
};

// Waits until the program has put the song into its working set (its first record is written).
bool waitForFirstItem(const ProgramHome& home, QProcess& program) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000 && program.state() == QProcess::Running) {
        if (home.settingsText().contains(u"\r\nP1="))
            return true;
        QThread::msleep(50);
    }
    return false;
}

} // namespace

TEST(ProgramEnd, ASignalSavesTheOneKeyListAndClearsTheRun) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        ProgramHome home;
        QProcess program;
        home.prepare(program);
        program.start(QStringLiteral(LYALBUM_PROGRAM_PATH), {home.song});
        ASSERT_TRUE(program.waitForStarted(10000));
        ASSERT_TRUE(waitForFirstItem(home, program)) << program.readAllStandardError().toStdString();

        ASSERT_EQ(::kill(pid_t(program.processId()), signal), 0);
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);

        const QString oneKey = player::oneKeyPlaylistPath(home.folders.settings());
        EXPECT_EQ(test::readAll(oneKey), home.song.toUtf8() + "\r\n");
        EXPECT_FALSE(home.settingsText().contains(u"选择的图片_")) << home.settingsText().toStdString();
        const QDir copies(home.folders.privateCopies());
        EXPECT_TRUE(copies.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    }
}

TEST(ProgramEnd, ASignalIgnoredWhenItStartedStaysIgnored) {
    ProgramHome home;
    QProcess program;
    home.prepare(program);
    // As nohup starts it: the hang-up ignored, which the program inherits.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGHUP, &ignore, &before), 0);
    program.start(QStringLiteral(LYALBUM_PROGRAM_PATH), {home.song});
    ::sigaction(SIGHUP, &before, nullptr);
    ASSERT_TRUE(program.waitForStarted(10000));
    ASSERT_TRUE(waitForFirstItem(home, program)) << program.readAllStandardError().toStdString();

    const auto pid = pid_t(program.processId());
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, SIGHUP), 0);
    ASSERT_FALSE(program.waitForFinished(1500)) << "the terminal closed and the program ended";
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 0);
}
