// The Linux desktop's commands: the shutdown command as an argument list, the desktop's tools, and
// the album type registered under a temporary data folder.
#include "platform/LinuxDesktop.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace lyalbum::platform {
namespace {

// Sets an environment variable for its lifetime, then puts back what was there.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QString& value)
        : name_(name), old_(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt) {
        qputenv(name, value.toUtf8());
    }
    ~ScopedEnvironment() {
        if (old_)
            qputenv(name_, *old_);
        else
            qunsetenv(name_);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
    std::optional<QByteArray> old_;
};

// Runs the command and waits for its answer, the event loop turning meanwhile.
Result<void> runAndWait(LinuxDesktop& desktop, const QStringList& command) {
    std::optional<Result<void>> answer;
    desktop.runShutdownCommand(command, [&answer](Result<void> result) {
        EXPECT_FALSE(answer.has_value()) << "answered twice";
        answer = std::move(result);
    });
    EXPECT_TRUE(QTest::qWaitFor([&answer] { return answer.has_value(); }, 20000));
    return answer.value_or(Result<void>(Error{ErrorKind::Io, QStringLiteral("no answer")}));
}

TEST(ShutdownCommand, RunsTheProgramWithItsArgumentsAndReportsFailure) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString notExecutable = dir.filePath("关机.sh");
    test::writeAll(notExecutable, "#!/bin/sh\n");
    const QString missing = dir.filePath("没有这个程序");
    const QString testProgram = QStandardPaths::findExecutable("test");
    ASSERT_FALSE(testProgram.isEmpty());

    const struct {
        QStringList command;
        QString error; // empty: succeeds; else what the message says, besides the program's name
    } cases[] = {
        {{"/bin/true"}, ""},
        {{"true"}, ""}, // found on the PATH
        // Each argument arrives whole: no shell splits, expands or chains them.
        {{testProgram, "a b", "=", "a b"}, ""},
        {{testProgram, "a;b", "=", "a;b"}, ""},
        {{"/bin/false"}, "退出码 1"},
        {{missing}, "无法运行关机命令"},
        {{notExecutable}, "无法运行关机命令"},
        {{"/bin/sh", "-c", "kill -9 $$"}, "意外中止"},
    };
    LinuxDesktop desktop;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command.join(u' ').toStdString());
        const Result<void> result = runAndWait(desktop, c.command);
        if (c.error.isEmpty()) {
            EXPECT_TRUE(result.ok()) << result.error().message.toStdString();
            continue;
        }
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().kind, ErrorKind::Io);
        const QString message = result.error().message;
        EXPECT_TRUE(message.contains(c.error)) << message.toStdString();
        EXPECT_TRUE(message.contains(u'“' + c.command.constFirst() + u'”')) << message.toStdString();
    }
}

TEST(ShutdownCommand, AnEmptyCommandIsRefusedWithoutRunningAnything) {
    LinuxDesktop desktop;
    for (const QStringList& command : {QStringList{}, QStringList{""}, QStringList{"", "poweroff"}}) {
        const Result<void> result = runAndWait(desktop, command);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().kind, ErrorKind::InvalidInput);
        EXPECT_EQ(result.error().message, "没有设定关机命令，无法自动关机。");
    }
}

TEST(ShutdownCommand, ASlowCommandDoesNotHoldTheCaller) {
    LinuxDesktop desktop;
    std::optional<Result<void>> answer;
    desktop.runShutdownCommand({"/bin/sleep", "1"},
                               [&answer](Result<void> result) { answer = std::move(result); });
    EXPECT_FALSE(answer.has_value()); // back before the command ends: the window goes on

    ASSERT_TRUE(QTest::qWaitFor([&answer] { return answer.has_value(); }, 20000));
    EXPECT_TRUE(answer->ok());
}

TEST(DesktopTools, OnlyAProgramThatIsNotInstalledCountsAsNotRun) {
    EXPECT_FALSE(runIfInstalled("lyalbum-no-such-tool", {}));
    EXPECT_TRUE(runIfInstalled("true", {}));
    EXPECT_TRUE(runIfInstalled("false", {})); // ran; how it ended is its own affair

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString made = dir.filePath("made");
    ASSERT_TRUE(runIfInstalled("touch", {made}));
    EXPECT_TRUE(QFile::exists(made));
}

class AlbumType : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        test::writeAll(executable_, "#!/bin/sh\n");
    }

    QTemporaryDir home_;
    const QString dataHome_ = home_.filePath(".local/share");
    // xdg-mime keeps the default application among the user's configuration.
    ScopedEnvironment data_{"XDG_DATA_HOME", dataHome_};
    ScopedEnvironment config_{"XDG_CONFIG_HOME", home_.filePath(".config")};
    const QString executable_ = home_.filePath("lyalbum");
};

TEST_F(AlbumType, IsRegisteredUnderTheUsersDataFolder) {
    const auto result = LinuxDesktop().registerAlbumType(executable_);
    ASSERT_TRUE(result.ok()) << result.error().message.toStdString();
    EXPECT_FALSE(result->providedByPackage);
    EXPECT_EQ(result->desktopEntry, dataHome_ + "/applications/org.lyalbum.lyalbum.desktop");
    EXPECT_EQ(result->mimePackage, dataHome_ + "/mime/packages/org.lyalbum.lyalbum.xml");
    EXPECT_TRUE(
        test::readAll(result->desktopEntry).contains(QByteArray("Exec=" + executable_.toUtf8() + " %F")));
    EXPECT_TRUE(QFile::exists(result->mimePackage));
}

// The real tool, when installed, accepts the package and maps *.alb to the type.
TEST_F(AlbumType, UpdateMimeDatabaseAcceptsThePackage) {
    if (QStandardPaths::findExecutable("update-mime-database").isEmpty())
        GTEST_SKIP() << "update-mime-database is not installed";
    ASSERT_TRUE(LinuxDesktop().registerAlbumType(executable_).ok());
    const QByteArray globs = test::readAll(dataHome_ + "/mime/globs2");
    EXPECT_TRUE(globs.contains(":application/x-lyalbum-album:*.alb")) << globs.toStdString();
}

// The folders the registration looks at are this session's.
TEST_F(AlbumType, LooksWhereTheSessionsDesktopLooks) {
    const ScopedEnvironment dataDirs{"XDG_DATA_DIRS", "/opt/share:/usr/share"};
    const ScopedEnvironment path{"PATH", "/opt/bin:/usr/bin"};
    const auto folders = shell::DesktopFolders::ofSession();
    EXPECT_EQ(folders.dataHome, dataHome_);
    EXPECT_EQ(folders.dataFolders, (QStringList{dataHome_, "/opt/share", "/usr/share"}));
    EXPECT_EQ(folders.pathFolders, (QStringList{"/opt/bin", "/usr/bin"}));
}

} // namespace
} // namespace lyalbum::platform
