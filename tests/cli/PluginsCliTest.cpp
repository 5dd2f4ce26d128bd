#include "support/PhotoMaking.h"
#include "support/SongMaking.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lyalbum;

// An install with its plugins missing: the command line copied where no plugin folder lies. What
// needs a plugin is unreadable, with the messages of an unreadable song or photo; the rest works,
// and loads (and so misses) nothing.
TEST(PluginsCli, WithoutItsPluginsSuchFilesAreUnreadableAndTheRestWorks) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("bin"))));
    const QString cli = dir.filePath(QStringLiteral("bin/lyalbum-cli"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(LYALBUM_CLI_PATH), cli));
    // Its commands where an installed one has them, but none of the plugins beside them.
    const QString modules = QDir::cleanPath(dir.filePath(QStringLiteral("bin/" LYALBUM_CLI_MODULE_RELATIVE)));
    ASSERT_TRUE(QDir().mkpath(modules));
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(LYALBUM_CLI_MODULE_PATH),
                    QDir(modules).filePath(QFileInfo(QStringLiteral(LYALBUM_CLI_MODULE_PATH)).fileName())));
    const QString flac = dir.filePath(QStringLiteral("晴天.flac"));
    const QString why = test::makeSong(flac, 0.5);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    const QString heic = dir.filePath(QStringLiteral("手机.heic"));
    test::writeAll(heic, test::encodeHeif(test::quarters(64, 48), test::HeifCodec::Hevc));
    const QString jpeg = dir.filePath(QStringLiteral("照片.jpg"));
    test::writeAll(jpeg, test::encodePicture(test::quarters(64, 48)));
    const QString lrc = dir.filePath(QStringLiteral("晴天.lrc"));
    test::writeAll(lrc, QByteArray("[00:01.00]故事的小黄花\n"));
    const auto run = [&cli](const QStringList& arguments) {
        return test::runProgram(cli, arguments, {}, std::chrono::minutes(1));
    };

    const test::CliRun song = run({QStringLiteral("tags"), flac});
    EXPECT_EQ(song.exitCode, 2);
    EXPECT_TRUE(song.err.contains("不是可读的歌曲")) << song.err.toStdString();
    EXPECT_TRUE(song.err.contains("lyalbum_tags")) << "the missing part is named: " << song.err.toStdString();

    const QString out = dir.filePath(QStringLiteral("out"));
    const test::CliRun photos = run({QStringLiteral("resize"), QStringLiteral("--max"), QStringLiteral("16"),
                                     QStringLiteral("-o"), out, heic, jpeg});
    EXPECT_EQ(photos.exitCode, 2);
    EXPECT_TRUE(photos.err.contains("不认识的图片")) << photos.err.toStdString();
    EXPECT_TRUE(QFile::exists(QDir(out).filePath(QStringLiteral("照片.jpg")))) << "the JPEG is still made";

    for (const QStringList& arguments :
         {QStringList{QStringLiteral("--version")}, QStringList{QStringLiteral("lrc"), lrc}}) {
        const test::CliRun plain = run(arguments);
        EXPECT_EQ(plain.exitCode, 0) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(plain.err.isEmpty()) << "no plugin asked for: " << plain.err.toStdString();
    }
}

// The launcher answers --version and --help by itself; without its commands module every command
// fails with a message, not a crash.
TEST(PluginsCli, WithoutItsCommandsModuleOnlyTheVersionAndHelpAnswer) {
    QTemporaryDir dir;
    const QString cli = dir.filePath(QStringLiteral("lyalbum-cli"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(LYALBUM_CLI_PATH), cli));
    for (const char* question : {"--version", "--help"}) {
        const test::CliRun answer =
            test::runProgram(cli, {QString::fromLatin1(question)}, {}, std::chrono::minutes(1));
        EXPECT_EQ(answer.exitCode, 0) << question;
        EXPECT_FALSE(answer.out.isEmpty()) << question;
    }
    const test::CliRun command =
        test::runProgram(cli, {QStringLiteral("list"), QStringLiteral("a.alb")}, {}, std::chrono::minutes(1));
    EXPECT_EQ(command.exitCode, 4);
    EXPECT_TRUE(command.err.contains("安装不完整")) << command.err.toStdString();
}
