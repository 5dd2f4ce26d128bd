// What every test relies on from its runner: the offscreen screen whatever the shell chose, a home
// of its own, and a helper for lyalbum-cli under which a hung run fails.
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QStandardPaths>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace lyalbum;

TEST(TestRunner, WindowsGoToTheOffscreenScreenInATemporaryHome) {
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    EXPECT_TRUE(QDir::homePath().startsWith(QDir::tempPath() + u"/lyalbum-test-home-"))
        << QDir::homePath().toStdString();
}

TEST(RunProgram, AProgramThatDoesNotEndFailsTheTestAndIsKilled) {
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    ASSERT_FALSE(sleep.isEmpty());
    test::CliRun run;
    QElapsedTimer clock;
    clock.start();
    EXPECT_NONFATAL_FAILURE(
        run = test::runProgram(sleep, {QStringLiteral("30")}, {}, std::chrono::milliseconds(300)),
        "did not finish");
    EXPECT_LT(clock.elapsed(), 20000); // killed, not waited for
    EXPECT_EQ(run.exitCode, -1);
}

TEST(RunProgram, AFinishedProgramGivesItsExitCodeAndOutput) {
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sh"));
    ASSERT_FALSE(shell.isEmpty());
    const test::CliRun run =
        test::runProgram(shell, {QStringLiteral("-c"), QStringLiteral("cat; echo err >&2; exit 3")}, "输入",
                         std::chrono::seconds(30));
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.out, QByteArray("输入"));
    EXPECT_EQ(run.err, QByteArray("err\n"));
}
