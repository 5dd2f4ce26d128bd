// The about box: its version line, its links and the scrolling picture.
#include "FakeDesktop.h"
#include "FakePrompts.h"
#include "ManualTicker.h"

#include "TestSupport.h"

#include "core/shell/Folders.h"
#include "ui/common/ClickableLabel.h"
#include "ui/mainwindow/FrmAbout.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace lyalbum::test {
namespace {

// Each test gets its own temporary documents folder, with the startup folders made inside it, a
// fixed application version and a fake desktop whose open requests are allowed.
class AboutBox : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(documents_.isValid());
        ASSERT_TRUE(folders_.makeStartupFolders());
        // FrmAbout builds its "版本:" line from this version. TearDown clears it again so later
        // tests do not inherit it.
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0.278"));
        desktop_.allowOpen = true;
    }
    void TearDown() override { QCoreApplication::setApplicationVersion(QString()); }

    QTemporaryDir documents_;
    shell::Folders folders_ = shell::Folders::forDocuments(documents_.path());
    FakePrompts prompts_;
    FakeDesktop desktop_;
};

TEST_F(AboutBox, ShowsTitleRolesAndVersion) {
    ui::FrmAbout about(folders_, prompts_, desktop_);
    EXPECT_EQ(about.lblVersion->text(), QStringLiteral("版本:1.0.278"));
    EXPECT_EQ(about.lblTitle->text(), QStringLiteral("岚影音乐电子相册"));
    EXPECT_EQ(about.Label1->text(), QStringLiteral("* 电子相册制作机"));
    EXPECT_EQ(about.Label2->text(), QStringLiteral("* 桌面歌词mp3播放器"));
    EXPECT_EQ(about.Label3->text(), QStringLiteral("* 文件保险箱"));
    // The about box has a fixed size of 446 by 449.
    EXPECT_EQ(about.size(), QSize(446, 449));
}

TEST_F(AboutBox, LocalQuestionsAreWrittenAndOpenedEveryTime) {
    ui::FrmAbout about(folders_, prompts_, desktop_);
    const QString page = folders_.settings() + u"myQue.html";
    // The stale page is 100000 bytes, longer than the shipped one. After the clicks the file must
    // equal the resource byte for byte, which fails if the old tail is left behind.
    writeAll(page, QByteArray(100000, 'z')); // an old, longer page is replaced whole
    QTest::mouseClick(about.lblQ1, Qt::LeftButton);
    QTest::mouseClick(about.lblQ1, Qt::LeftButton);
    // Two clicks open the local path twice, so the page is opened on every click and not only the
    // first. A path is opened, never a URL.
    EXPECT_EQ(desktop_.openedPaths, (QStringList{page, page}));
    EXPECT_TRUE(desktop_.openedUrls.isEmpty());
    QFile shipped(QStringLiteral(":/lyalbum/myQue.html"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    EXPECT_EQ(readAll(page), shipped.readAll());
    EXPECT_TRUE(prompts_.entries().empty());
}

TEST_F(AboutBox, OtherLinksLeadToSectionsOfTheHelpPage) {
    ui::FrmAbout about(folders_, prompts_, desktop_);
    QTest::mouseClick(about.lblL1, Qt::LeftButton);
    QTest::mouseClick(about.lblL2, Qt::LeftButton);
    QTest::mouseClick(about.lblQ2, Qt::LeftButton);
    // The expected URLs come from aboutLinks for the same local page. Each of them carries a
    // fragment, so each one points at a section of that page.
    const ui::AboutLinks links = ui::aboutLinks(folders_.settings() + u"myQue.html");
    EXPECT_EQ(desktop_.openedUrls, (QList<QUrl>{links.tutorial1, links.tutorial2, links.moreQuestions}));
    for (const QUrl& url : desktop_.openedUrls)
        EXPECT_FALSE(url.fragment().isEmpty()) << url.toString().toStdString();
    // The local page is on disk even though lblQ1 was never pressed in this test.
    EXPECT_TRUE(QFile::exists(folders_.settings() + u"myQue.html"));
}

TEST_F(AboutBox, BrowserFailureIsReported) {
    // With openAnswer false, every open fails. A failed local-file open and a failed URL open both
    // report the same critical message, so two equal entries are expected.
    desktop_.openAnswer = false;
    ui::FrmAbout about(folders_, prompts_, desktop_);
    QTest::mouseClick(about.lblQ1, Qt::LeftButton);
    QTest::mouseClick(about.lblL2, Qt::LeftButton);
    const std::vector<FakePrompts::Entry> expected(
        2, {FakePrompts::Kind::Critical, QStringLiteral("调用浏览器出错"), {}});
    EXPECT_EQ(prompts_.entries(), expected);
}

TEST_F(AboutBox, PictureScrollsUpOnEveryTickAndStartsAgain) {
    // Manual tickers let the test drive Timer1 one step at a time instead of waiting on real time.
    ui::FrmAbout about(folders_, prompts_, desktop_, nullptr, tasks::manualTickers());
    tasks::ManualTicker& timer = tasks::manual(about.Timer1());
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 1000);
    const int viewport = about.PicK->height();
    const int picture = about.PicTu->height();
    ASSERT_GT(picture, viewport);
    EXPECT_EQ(about.PicTu->y(), 20);
    // The loop ticks until the picture is back at y = 20. The cap of 1000 ticks stops the test if
    // the picture never returns.
    int ticks = 0;
    int lowest = about.PicTu->y();
    do {
        ASSERT_TRUE(timer.tick());
        ++ticks;
        lowest = std::min(lowest, about.PicTu->y());
    } while (about.PicTu->y() != 20 && ticks < 1000);
    // Up by 20 a tick until its bottom no longer lies below the frame's, then back to 20.
    EXPECT_LE(lowest + picture, viewport);
    // For example, a 500-pixel picture in a 300-pixel frame moves 20, 0, -20 and so on down to
    // -200, where its bottom is at 300 and no longer below the frame. That takes 11 ticks, and one
    // more puts it back at 20: ticks = (20 + 200) / 20 + 1 = 12.
    EXPECT_GT(lowest + picture, viewport - 20);
    EXPECT_EQ(ticks, (20 - lowest) / 20 + 1);
}

} // namespace
} // namespace lyalbum::test
