/*
 * Tests the startup layer of the shell. Folders turns a documents folder into slash-terminated
 * paths and creates the startup folders in order, stopping at the first failure. makeRunStamp
 * reduces the start time to a stamp, and the stamp names this run's settings sections and its
 * temporary file. writeStartupFiles copies the embedded icon and background into the settings
 * folder. AppContext holds one run's folders, stamp and settings file, and its prepareDisk makes
 * the folders and writes the files, reporting an Io error that names the folder that failed.
 */
#include "core/shell/AppContext.h"
#include "core/shell/Folders.h"
#include "core/shell/RunStamp.h"
#include "core/shell/StartupFiles.h"

#include "QtPrinters.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lyalbum;
using namespace lyalbum::shell;
using namespace Qt::StringLiterals;

namespace {

const QString iconResource = u":/lyalbum/lyalbum.ico"_s;
const QString backgroundResource = u":/lyalbum/background.jpg"_s;

TEST(Folders, AreBuiltUnderTheDocumentsFolder) {
    // No slash, a trailing slash and a doubled slash must all come out as the same path ending in
    // exactly one slash.
    for (const QString& documents : {u"/u/文档"_s, u"/u/文档/"_s, u"/u//文档/"_s}) {
        // The desktop folder is given on its own and is normalised the same way.
        const Folders folders = Folders::forDocuments(documents, u"/u/桌面"_s);
        EXPECT_EQ(folders.documents(), u"/u/文档/");
        EXPECT_EQ(folders.desktop(), u"/u/桌面/");
        EXPECT_EQ(folders.data(), u"/u/文档/岚影音乐电子相册/");
        EXPECT_EQ(folders.albums(), u"/u/文档/岚影音乐电子相册/我的音乐相册/");
        EXPECT_EQ(folders.settings(), u"/u/文档/岚影音乐电子相册/相册设置/");
        EXPECT_EQ(folders.lyricsLibrary(), u"/u/文档/岚影音乐电子相册/岚影歌词库/");
        EXPECT_EQ(folders.extraction(), u"/u/文档/岚影音乐电子相册/抽出的照片音乐和歌词/");
        EXPECT_EQ(folders.settingsFilePath(), u"/u/文档/岚影音乐电子相册/相册设置/LYalbum.ini");
    }
    // The test runner's home stands in for the user's.
    const Folders standard = Folders::standard();
    // The real documents folder differs between machines, so only its place under home is checked.
    EXPECT_TRUE(standard.documents().startsWith(QDir::homePath() + u'/'))
        << standard.documents().toStdString();
    EXPECT_TRUE(standard.desktop().startsWith(QDir::homePath() + u'/')) << standard.desktop().toStdString();
    EXPECT_TRUE(standard.desktop().endsWith(u'/'));
}

TEST(Folders, StartUpMakesItsFourFoldersEvenWithoutADocumentsFolder) {
    QTemporaryDir home;
    // The Documents folder does not exist inside the fresh temporary home, so making the startup
    // folders must also create their parents.
    const Folders folders = Folders::forDocuments(home.filePath(u"Documents"_s));
    ASSERT_TRUE(folders.makeStartupFolders());
    for (const QString& folder :
         {folders.data(), folders.albums(), folders.settings(), folders.lyricsLibrary()})
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
    // The extraction folder is not a startup folder and is only made on request by
    // makeExtractionFolder.
    EXPECT_FALSE(QFileInfo::exists(folders.extraction()));
    // Folders that already exist count as success.
    EXPECT_TRUE(folders.makeStartupFolders()); // again: nothing to do

    EXPECT_TRUE(folders.makeExtractionFolder());
    EXPECT_TRUE(QFileInfo(folders.extraction()).isDir());
}

TEST(Folders, AFolderThatCannotBeMadeStopsTheRest) {
    QTemporaryDir home;
    const Folders folders = Folders::forDocuments(home.path());
    ASSERT_TRUE(QDir().mkdir(folders.data()));
    // chopped(1) drops the trailing slash, so a plain file sits where the albums folder should go
    // and its mkdir fails.
    test::writeAll(folders.albums().chopped(1), "a file in the way");
    EXPECT_FALSE(folders.makeStartupFolders());
    // The settings and lyrics folders come after albums, so neither is attempted once albums
    // fails.
    EXPECT_FALSE(QFileInfo::exists(folders.settings()));
    EXPECT_FALSE(QFileInfo::exists(folders.lyricsLibrary()));

    AppContext context(folders, QDateTime::currentDateTime());
    const Result<void> prepared = context.prepareDisk();
    ASSERT_FALSE(prepared.ok());
    EXPECT_EQ(prepared.error().kind, ErrorKind::Io);
    // prepareDisk turns the failure into an Io error whose message names the albums folder that
    // could not be made.
    EXPECT_TRUE(prepared.error().message.contains(u"我的音乐相册")) << prepared.error().message.toStdString();
}

TEST(RunStamp, IsTheStartTimeToTheSecond) {
    const struct {
        QDateTime time;
        QString stamp;
    } cases[] = {
        {QDateTime(QDate(2012, 10, 30), QTime(9, 15, 2)), u"20121030.091502"_s},
        {QDateTime(QDate(2024, 1, 5), QTime(23, 59, 59, 999)), u"20240105.235959"_s},
        {QDateTime(QDate(2024, 12, 31), QTime(0, 0, 0)), u"20241231.000000"_s},
        {QDateTime(QDate(987, 6, 7), QTime(13, 4, 5)), u"09870607.130405"_s},
        {QDateTime(), QString()},
    };
    // The stamp is yyyyMMdd.hhmmss, so milliseconds are dropped (.999 in the second case) and the
    // year is padded to four digits (987 becomes 0987). An invalid QDateTime gives an empty stamp.
    for (const auto& c : cases)
        EXPECT_EQ(makeRunStamp(c.time), c.stamp) << c.time.toString().toStdString();

    const QDateTime start(QDate(2024, 12, 31), QTime(23, 59, 59, 10));
    // 23:59:59.010 plus 900 ms is still the same second, so the stamp is the same.
    EXPECT_EQ(makeRunStamp(start), makeRunStamp(start.addMSecs(900)));
    EXPECT_NE(makeRunStamp(start), makeRunStamp(start.addSecs(1)));
    // One more second rolls over to the next year, which is still a different stamp.
    EXPECT_EQ(makeRunStamp(start.addSecs(1)), u"20250101.000000");
}

TEST(RunStamp, NamesTheRunsSectionsAndTemporaryFiles) {
    const Folders folders = Folders::forDocuments(u"/u/文档"_s);
    EXPECT_EQ(runSectionName(u"20121030.091502"_s), u"选择的图片_20121030.091502");
    EXPECT_EQ(resizeSectionName(u"20121030.091502"_s), u"图片尺寸调整_20121030.091502");
    // The temporary base name sits in the settings folder and takes the stamp plus .jpg.
    EXPECT_EQ(temporaryBaseName(folders, u"20121030.091502"_s),
              u"/u/文档/岚影音乐电子相册/相册设置/20121030.091502.jpg");
}

// Each test gets a fresh temporary home with its startup folders made. icon and background are the
// settings-folder paths that writeStartupFiles fills.
class StartupFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // writeStartupFiles needs the settings folder to exist already.
        ASSERT_TRUE(folders.makeStartupFolders());
        // A resource dropped from the build must fail here, not pass by skipping.
        ASSERT_EQ(test::readAll(iconResource),
                  test::readAll(QStringLiteral(LYALBUM_SOURCE_DIR "/resources/lyalbum.ico")));
        ASSERT_EQ(test::readAll(backgroundResource),
                  test::readAll(QStringLiteral(LYALBUM_SOURCE_DIR "/resources/background.jpg")));
        // Equality alone would also hold if both reads came back empty, so both must hold data.
        ASSERT_FALSE(test::readAll(iconResource).isEmpty());
        ASSERT_FALSE(test::readAll(backgroundResource).isEmpty());
    }

    QTemporaryDir home;
    Folders folders = Folders::forDocuments(home.path());
    QString icon = folders.settings() + u"lyalbum.ico";
    QString background = folders.settings() + u"LYXC_background.jpg";
};

TEST_F(StartupFilesTest, IconIsRewrittenAtEveryStart) {
    const QByteArray resource = test::readAll(iconResource);
    ASSERT_FALSE(resource.isEmpty());
    EXPECT_TRUE(writeStartupFiles(folders));
    EXPECT_EQ(test::readAll(icon), resource);
    // The icon is cut to its first 10 bytes, and the next start must restore it in full.
    test::writeAll(icon, resource.left(10));
    EXPECT_TRUE(writeStartupFiles(folders));
    EXPECT_EQ(test::readAll(icon), resource);
}

TEST_F(StartupFilesTest, BackgroundIsWrittenOnlyWhenMissing) {
    EXPECT_TRUE(writeStartupFiles(folders));
    EXPECT_EQ(test::readAll(background), test::readAll(backgroundResource));
    // A background the user put there must survive later starts.
    test::writeAll(background, "the user's own picture");
    EXPECT_TRUE(writeStartupFiles(folders));
    EXPECT_EQ(test::readAll(background), QByteArray("the user's own picture"));
}

TEST_F(StartupFilesTest, NothingIsWrittenWithoutASettingsFolder) {
    ASSERT_TRUE(QDir(folders.settings()).removeRecursively());
    // With the settings folder gone, nothing is written and the folder is not recreated.
    EXPECT_FALSE(writeStartupFiles(folders));
    EXPECT_FALSE(QFileInfo::exists(folders.settings()));
}

TEST(AppContext, OneRunSharesItsStampFoldersAndSettings) {
    QTemporaryDir home;
    const Folders folders = Folders::forDocuments(home.filePath(u"Documents"_s));
    // The stamp is derived once from the given start time, and every section name and the
    // temporary name share it.
    AppContext context(folders, QDateTime(QDate(2012, 10, 30), QTime(9, 15, 2)));
    EXPECT_EQ(context.runStamp(), u"20121030.091502");
    EXPECT_EQ(context.runSection(), u"选择的图片_20121030.091502");
    EXPECT_EQ(context.resizeSection(), u"图片尺寸调整_20121030.091502");
    EXPECT_EQ(context.temporaryBaseName(), folders.settings() + u"20121030.091502.jpg");
    EXPECT_EQ(context.settings().path(), folders.settingsFilePath());

    // Documents does not exist yet, so this makes every folder on the way as well as both startup
    // files.
    const Result<void> prepared = context.prepareDisk();
    ASSERT_TRUE(prepared.ok()) << prepared.error().message.toStdString();
    EXPECT_TRUE(QFileInfo(folders.lyricsLibrary()).isDir());
    EXPECT_TRUE(QFileInfo::exists(folders.settings() + u"lyalbum.ico"));
    EXPECT_TRUE(QFileInfo::exists(folders.settings() + u"LYXC_background.jpg"));

    EXPECT_TRUE(context.settings().write(context.runSection(), u"P1", u"/u/相片/"));
    // A fresh SettingsFile on the same path sees the value, so the write through the context
    // reached the disk.
    EXPECT_EQ(SettingsFile(folders.settingsFilePath()).read(u"选择的图片_20121030.091502", u"P1"),
              u"/u/相片/");
}

} // namespace
