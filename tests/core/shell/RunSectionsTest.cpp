// Run sections of runs that ended without their clean-up are taken out at the next start; those of
// runs still going stay.
#include "core/shell/RunSections.h"
#include "core/shell/AppContext.h"
#include "core/shell/IniDocument.h"
#include "core/shell/RunStamp.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lyalbum;
using namespace lyalbum::shell;

namespace {

// The lock file a run of a process that has gone leaves behind (QLockFile's own format).
void writeLockOfGoneProcess(const QString& path) {
    QProcess gone;
    gone.start(QStringLiteral("true"), {});
    ASSERT_TRUE(gone.waitForStarted());
    const qint64 pid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());
    test::writeAll(path, QByteArray::number(pid) + '\n' + QCoreApplication::applicationName().toUtf8() +
                             '\n' + QSysInfo::machineHostName().toUtf8() + '\n');
}

} // namespace

TEST(RunSections, StartUpTakesOutTheSectionsOfRunsThatAreGone) {
    QTemporaryDir home;
    const QDateTime now(QDate(2026, 12, 13), QTime(15, 0, 0));
    AppContext context(Folders::forDocuments(home.filePath("文档")), now);
    const QString settingsFolder = context.folders().settings();
    const QString locks = runLocksFolder(settingsFolder);
    QDir().mkpath(locks);

    // killed: no lock file at all; crashed: its lock left by a process that has gone; going: a run
    // holding its lock now (this process); cleared: ended by an older program, header and "0".
    const QString killed = QStringLiteral("20261201.080000");
    const QString crashed = QStringLiteral("20261202.090000");
    const QString going = QStringLiteral("20261213.145959");
    const QString cleared = QStringLiteral("20261101.070000");
    writeLockOfGoneProcess(locks + crashed + ".lock");
    QLockFile goingLock(locks + going + ".lock");
    goingLock.setStaleLockTime(0);
    ASSERT_TRUE(goingLock.tryLock(0));

    const QByteArray before = "[Default]\r\n上次窗口=A\r\n"
                              "[选择的图片_" +
                              killed.toUtf8() +
                              "]\r\nP1=/m/\r\nP1_SLT=Y\r\n\r\n"
                              "[音乐播放]\r\n随机模式=Y\r\n"
                              "[选择的图片_" +
                              crashed.toUtf8() +
                              "]\r\nP1=/n/\r\n"
                              "[选择的图片_" +
                              going.toUtf8() +
                              "]\r\nP1=/g/\r\n"
                              "[选择的图片_" +
                              cleared.toUtf8() +
                              "]\r\n0\r\n"
                              "[选择的图片_" +
                              killed.toUtf8() +
                              "]\r\nP2=/again/\r\n"
                              "[选择的图片_../../x]\r\nP1=/odd/\r\n"
                              "[图片尺寸调整_" +
                              killed.toUtf8() + "]\r\n宽=800\r\n";
    QDir().mkpath(settingsFolder);
    test::writeAll(context.folders().settingsFilePath(), before);

    ASSERT_TRUE(context.prepareDisk().ok());

    const IniDocument after = IniDocument::parse(test::readAll(context.folders().settingsFilePath()));
    EXPECT_EQ(after.sectionNames(), (QStringList{"Default", "音乐播放", runSectionName(going),
                                                 "选择的图片_../../x", resizeSectionName(killed)}));
    EXPECT_EQ(after.value(runSectionName(going), u"P1"), "/g/");
    EXPECT_EQ(after.value(u"音乐播放", u"随机模式"), "Y");
    EXPECT_EQ(after.value(resizeSectionName(killed), u"宽"), "800");
    // The lock files of the runs that were taken out are gone; this run holds its own.
    EXPECT_FALSE(QFile::exists(locks + crashed + ".lock"));
    EXPECT_TRUE(QFile::exists(locks + context.runStamp() + ".lock"));

    // A second start sees this run going.
    AppContext later(Folders::forDocuments(home.filePath("文档")), now.addSecs(60));
    context.settings().write(context.runSection(), u"P1", u"/mine/");
    ASSERT_TRUE(later.prepareDisk().ok());
    EXPECT_EQ(later.settings().read(context.runSection(), u"P1"), "/mine/");
}

TEST(RunSections, RemovingASectionKeepsTheOthersLineForLine) {
    IniDocument ini = IniDocument::parse("; note\r\n[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n[c]\r\nz=3\r\n");
    EXPECT_TRUE(ini.removeSection(u"B"));
    EXPECT_FALSE(ini.removeSection(u"b"));
    EXPECT_EQ(ini.toBytes(), "; note\r\n[a]\r\nx=1\r\n\r\n[c]\r\nz=3\r\n");
    EXPECT_EQ(ini.value(u"c", u"z"), "3");
    EXPECT_EQ(ini.sectionNames(), (QStringList{"a", "c"}));
}
