// Clearing the working set (CSH): the order rule and what it leaves on disk.
#include "MainWindowFixture.h"

#include "TestSupport.h"

#include "ui/common/NotesBox.h"
#include "ui/common/PictureControls.h"
#include "ui/mainwindow/ClearSteps.h"

#include <QFileInfo>
#include <QScreen>

namespace lyalbum::test {
namespace {

using Kind = FakePrompts::Kind;

// Thirteen numbered steps run through runClearSteps. In these cases a failure at step 3 or 6 ends
// the run there, and later steps, even another failing one like 9, never run. Failures at 7, 11 or
// 13 are only recorded in failed, and every step still runs.
TEST(ClearSteps, EarlyFailureEndsTheClearingLaterFailuresArePassedOver) {
    const struct {
        std::vector<int> failing;
        std::vector<int> ran;
        std::vector<int> failed;
        std::optional<int> stoppedAt;
    } cases[] = {
        {{}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, {}, std::nullopt},
        {{3}, {1, 2, 3}, {3}, 3},
        {{6, 9}, {1, 2, 3, 4, 5, 6}, {6}, 6},
        {{7, 11}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, {7, 11}, std::nullopt},
        {{13}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, {13}, std::nullopt},
    };
    for (const auto& c : cases) {
        std::vector<int> order;
        std::vector<ui::ClearStep> steps;
        for (int number = 1; number <= 13; ++number) {
            const bool fails = std::find(c.failing.begin(), c.failing.end(), number) != c.failing.end();
            // Each step appends its number when it runs and reports failure only if its number is
            // listed in failing.
            steps.push_back({QString::number(number), [&order, number, fails] {
                                 order.push_back(number);
                                 return !fails;
                             }});
        }
        const ui::ClearReport report = ui::runClearSteps(steps);
        EXPECT_EQ(order, c.ran);
        EXPECT_EQ(report.ran, c.ran);
        EXPECT_EQ(report.failed, c.failed);
        EXPECT_EQ(report.stoppedAt, c.stoppedAt);
        // In every case here, complete() is true exactly when no step stopped the run.
        EXPECT_EQ(report.complete(), !c.stoppedAt);
    }
}

class Clearing : public MainWindowTest {
protected:
    // A played album song and its lyrics leave temporaries named after the row and the run.
    QString temporary(const QString& name, const char* suffix) {
        // The touched names below expect the row "(音乐)a:b.mp3" to become "a_b.mp3", with the run
        // stamp between the name and the suffix.
        return settingsFolder() + name + context_->runStamp() + QString::fromLatin1(suffix);
    }
    void touch(const QString& path) { writeAll(path, "x"); }
};

TEST_F(Clearing, ClearsTheRunAndItsTemporaryFiles) {
    ui::FrmMain& window = start(QStringLiteral("B"));
    addRow(window, QStringLiteral("(音乐)a:b.mp3"));
    addRow(window, QStringLiteral("(文件)c.doc"));
    touch(temporary(QStringLiteral("a_b.mp3"), ".mp3"));
    touch(temporary(QStringLiteral("a_b.mp3"), ".lrc"));
    touch(temporary(QStringLiteral("c.doc"), ".mp3"));
    // This file does not carry the run stamp, so clearing must leave it alone.
    const QString unrelated = settingsFolder() + u"夜曲.mp3";
    touch(unrelated);
    control<QListWidget>(window, "List_LST")->setCurrentRow(0);
    control<ui::MemoBox>(window, "TxtMemo")->setText(QStringLiteral("海边/夏天"));
    ASSERT_EQ(runValue(QStringLiteral("P1_Memo")), QStringLiteral("海边/夏天"));
    // Center holds text that is not a number and Top holds a valid one. After clearing, Center
    // gets its default and Top keeps 900.
    settings().write(u"歌词窗口", u"Center", u"左边");
    settings().write(u"歌词窗口", u"Top", u"900");
    window.showFloatTip(QStringLiteral("文件拖放:"), QStringLiteral("  拖拉任一个文件到小图上可快速替换哦"),
                        QStringLiteral("SLT"));
    ASSERT_TRUE(window.floatTip() && window.floatTip()->isVisible());
    QWidget other;
    other.show();
    // The title is changed here so that the check below proves clearing restores the plain program
    // name.
    window.prtForm(QStringLiteral("岚影音乐电子相册 - 旅行"));

    const ui::ClearReport report = window.CSH();
    EXPECT_TRUE(report.complete());
    EXPECT_TRUE(prompts_.entries().empty());

    for (const QString& path :
         {temporary(QStringLiteral("a_b.mp3"), ".mp3"), temporary(QStringLiteral("a_b.mp3"), ".lrc"),
          temporary(QStringLiteral("c.doc"), ".mp3")})
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_TRUE(QFileInfo::exists(unrelated));

    // The run section keeps its header and the single line "0"; emptying the note box wrote no note.
    const QByteArray section = "[" + context_->runSection().toUtf8() + "]\r\n0";
    EXPECT_TRUE(settingsBytes().contains(section)) << settingsBytes().toStdString();
    EXPECT_FALSE(settingsBytes().contains("_Memo"));

    // Half of the offscreen screen's 800 pixels, in twips: 400 × 15.
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().width(), 800);
    // 6000 = 400 pixels × 15 twips per pixel.
    EXPECT_EQ(settings().read(u"歌词窗口", u"Center"), QStringLiteral("6000"));
    EXPECT_EQ(settings().read(u"歌词窗口", u"Top"), QStringLiteral("900"));

    EXPECT_EQ(control<QListWidget>(window, "List_LST")->count(), 0);
    EXPECT_TRUE(control<ui::MemoBox>(window, "TxtMemo")->text().isEmpty());
    EXPECT_EQ(window.titleText(), QStringLiteral("岚影音乐电子相册"));
    // Clearing resets the toolbar highlight frame's border to the light grey 240, 240, 240.
    EXPECT_EQ(control<ui::HighlightFrame>(window, "SP1")->borderColor(), QColor(240, 240, 240));
    EXPECT_EQ(window.shownPanel().lines.front().text, QStringLiteral("欢迎使用《岚影音乐电子相册》"));
    EXPECT_FALSE(window.floatTip()->isVisible());
    EXPECT_FALSE(other.isVisible());
    EXPECT_TRUE(window.isVisible());
}

TEST_F(Clearing, MissingLyricsWindowPlaceGetsItsDefaults) {
    ui::FrmMain& window = start();
    window.CSH();
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().width(), 800);
    EXPECT_EQ(settings().read(u"歌词窗口", u"Center"), QStringLiteral("6000"));
    // With no stored place at all, Top gets 1250 and Center the half-screen 6000.
    EXPECT_EQ(settings().read(u"歌词窗口", u"Top"), QStringLiteral("1250"));

    // Numbers no place can be count as missing too.
    for (const char16_t* corrupt : {u"1e300", u"nan", u"-inf", u"-99999999999999999999"}) {
        settings().write(u"歌词窗口", u"Center", corrupt);
        settings().write(u"歌词窗口", u"Top", corrupt);
        window.CSH();
        EXPECT_EQ(settings().read(u"歌词窗口", u"Center"), QStringLiteral("6000"));
        EXPECT_EQ(settings().read(u"歌词窗口", u"Top"), QStringLiteral("1250"));
    }
}

// A settings file that can no longer be rewritten: other sections make it larger than the file
// size the process may write.
class FullDisk : public Clearing {
protected:
    // Twelve values of 200 characters each add up to well over the 1024-byte limit set below, so
    // any rewrite of the settings file fails.
    void fillSettings() {
        for (int i = 0; i < 12; ++i)
            settings().write(u"其他", QStringLiteral("K%1").arg(i), QString(200, u'x'));
    }
};

TEST_F(FullDisk, RunRecordsThatCannotBeClearedEndTheClearingWithAMessage) {
    ui::FrmMain& window = start();
    fillSettings();
    addRow(window, QStringLiteral("(音乐)a.mp3"));
    settings().write(context_->runSection(), u"P1_Memo", u"留着");
    const QString song = temporary(QStringLiteral("a.mp3"), ".mp3");
    touch(song);

    ui::ClearReport report;
    {
        // The limit only lasts for this block, so only CSH runs under it. The checks below read
        // the settings without it.
        ScopedFileSizeLimit limit(1024);
        report = window.CSH();
    }
    // Step 4 is "清除本次运行的记录" in the order tested below. It fails, the message names it, and steps 5
    // onward do not run.
    EXPECT_EQ(report.stoppedAt, 4);
    EXPECT_EQ(prompts_.messages(),
              (std::vector<FakePrompts::Entry>{
                  {Kind::Critical, QStringLiteral("清空没有完成：清除本次运行的记录时出错。"), {}}}));
    // Nothing after the failing step ran.
    EXPECT_EQ(control<QListWidget>(window, "List_LST")->count(), 1);
    EXPECT_TRUE(QFileInfo::exists(song));
    EXPECT_EQ(runValue(QStringLiteral("P1_Memo")), QStringLiteral("留着"));
}

TEST_F(FullDisk, LaterFailuresDoNotKeepTheRestFromBeingCleared) {
    ui::FrmMain& window = start();
    fillSettings();
    addRow(window, QStringLiteral("(音乐)a.mp3"));
    const QString song = temporary(QStringLiteral("a.mp3"), ".mp3");
    touch(song);
    QWidget other;
    other.show();

    // No run records to clear, but the lyrics window's place cannot be written.
    ui::ClearReport report;
    {
        ScopedFileSizeLimit limit(1024);
        report = window.CSH();
    }
    EXPECT_TRUE(report.complete());
    // Step 12, placing the desktop lyrics, fails because Center cannot be written and stays empty.
    // The run still goes on and deletes the temporaries, empties the list and closes the other
    // windows, and nothing is said to the user.
    EXPECT_EQ(report.failed, std::vector<int>{12});
    EXPECT_TRUE(settings().read(u"歌词窗口", u"Center").isEmpty());
    EXPECT_FALSE(QFileInfo::exists(song));
    EXPECT_EQ(control<QListWidget>(window, "List_LST")->count(), 0);
    EXPECT_FALSE(other.isVisible()); // the steps after the failing one ran
    EXPECT_TRUE(prompts_.entries().empty());
}

// The names come back in the order runClearSteps executes them. Step numbers in the reports count
// from 1 in this list.
TEST_F(Clearing, StepsRunInTheirOrder) {
    ui::FrmMain& window = start();
    const std::vector<ui::ClearStep> steps = window.clearSteps();
    QStringList names;
    for (const ui::ClearStep& step : steps)
        names.append(step.name);
    // Saving the playlist comes before the player is cleared, the records are cleared before
    // the list that names the temporaries is emptied, and the window is laid out last.
    EXPECT_EQ(names,
              (QStringList{"保存一键播放清单", "复原缩放", "复原歌词开关", "清除本次运行的记录", "重画标题",
                           "停止播放", "删除临时的音乐和歌词文件", "删除相册成员的临时副本", "清空列表",
                           "清空缩略图", "清空备注", "确定桌面歌词的位置", "重新排列窗口", "关闭其他窗口"}));
}

} // namespace
} // namespace lyalbum::test
