// The main window as the user meets it: layouts, toolbar, strip, menu, and the commands' guards.
#include "MainWindowFixture.h"

#include "ui/common/Canvas.h"
#include "ui/common/NotesBox.h"
#include "ui/common/PictureControls.h"
#include "ui/shell/TrayIcon.h"

#include "FakeTray.h"
#include "QtPrinters.h"

#include <QApplication>
#include <QSignalSpy>

#include <QSystemTrayIcon>
#include <QTimer>
#include <ostream>
#include <string>

namespace lyalbum::test {
namespace {

using Kind = FakePrompts::Kind;

// One stored layout value and what the window must show for it: the top of the welcome line, the
// checked layout button, and whether the list panel and the strip are visible.
struct LayoutExpectation {
    const char* stored;
    int welcomeLine;
    char button;
    bool list;
    bool strip;
};

// The stored layout names the case: "empty" for no stored value.
std::string storedName(const LayoutExpectation& e) {
    // An empty stored value is named "empty" both in failure output and in the generated test
    // name, since an empty suffix would not make a usable name.
    return *e.stored ? std::string(e.stored) : std::string("empty");
}

// Lets gtest print a parameter in failure messages as its stored value instead of raw bytes.
void PrintTo(const LayoutExpectation& e, std::ostream* out) {
    *out << "stored " << storedName(e);
}

class MainWindowLayouts : public MainWindowTest, public ::testing::WithParamInterface<LayoutExpectation> {};

TEST_P(MainWindowLayouts, EmptyListShowsTheWelcomePanelWhereTheLayoutPutsIt) {
    const LayoutExpectation& e = GetParam();
    ui::FrmMain& window = start(QString::fromUtf8(e.stored));

    const ui::PanelDrawing& panel = window.shownPanel();
    ASSERT_FALSE(panel.lines.empty());
    EXPECT_EQ(panel.lines.front().text, QStringLiteral("欢迎使用《岚影音乐电子相册》"));
    // The welcome line's top depends on the layout: 25 for A, 30 for C and 70 for the rest.
    EXPECT_DOUBLE_EQ(panel.lines.front().rect.top(), e.welcomeLine);
    // What the panel printed is what the picture shows, and the welcome line is there in its
    // colour, not only the background.
    const QImage shown = control<ui::Canvas>(window, "PicShowMe")
                             ->image()
                             .scaled(control<ui::Canvas>(window, "PicShowMe")->size());
    // The canvas image is compared with the panel's own drawing, both scaled to the canvas size
    // and both turned into RGB32, so that a difference in alpha format alone does not fail.
    EXPECT_TRUE(samePixels(shown.convertToFormat(QImage::Format_RGB32),
                           panel.image.scaled(control<ui::Canvas>(window, "PicShowMe")->size())
                               .convertToFormat(QImage::Format_RGB32)));
    // Every line, the version last, lies whole in the picture.
    for (const ui::PrintedLine& line : panel.lines)
        EXPECT_LE(line.rect.bottom(), control<ui::Canvas>(window, "PicShowMe")->height())
            << line.text.toStdString();
    const ui::PrintedLine& welcome = panel.lines.front();
    const QRect lineArea = welcome.rect.toAlignedRect().intersected(shown.rect());
    ASSERT_FALSE(lineArea.isEmpty());
    // Counts the pixels inside the welcome line's rectangle whose red, green and blue distances
    // from the line's colour add up to less than 48. For example, (10, 20, 30) against black adds
    // up to 60 and is not counted. More than 400 counted pixels means text was drawn there.
    int ink = 0;
    for (int y = lineArea.top(); y <= lineArea.bottom(); ++y) {
        for (int x = lineArea.left(); x <= lineArea.right(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            ink += std::abs(c.red() - welcome.color.red()) + std::abs(c.green() - welcome.color.green()) +
                       std::abs(c.blue() - welcome.color.blue()) <
                   48;
        }
    }
    EXPECT_GT(ink, 400) << "the welcome line is not in the picture";

    const std::map<char, ui::PictureOption*> buttons = {{'A', control<ui::PictureOption>(window, "OpA")},
                                                        {'B', control<ui::PictureOption>(window, "OpB")},
                                                        {'C', control<ui::PictureOption>(window, "OpC")},
                                                        {'D', control<ui::PictureOption>(window, "OpD")}};
    // Only the button of the expected layout is checked; the other three are not.
    for (const auto& [letter, button] : buttons)
        EXPECT_EQ(button->isChecked(), letter == e.button) << letter;
    EXPECT_EQ(control<ui::Canvas>(window, "PicK_LST")->isVisible(), e.list);
    EXPECT_EQ(control<ui::Canvas>(window, "PicMp3")->isVisible(), e.list);
    EXPECT_EQ(control<ui::Canvas>(window, "PicK_SLT")->isVisible(), e.strip);
    EXPECT_EQ(controls<ui::PictureBox>(window, "CmdUpDown")[0]->isVisible(), e.list);
    EXPECT_TRUE(control<ui::Canvas>(window, "PicShowMe")->isVisible());
    EXPECT_EQ(control<ui::Canvas>(window, "PicShowMe")->size(),
              control<ui::Canvas>(window, "PicK_ShowMe")->size());
}

// An empty value and an unknown letter such as "x" both fall back to layout B, with the list
// shown, the strip hidden and the welcome line at 70.
INSTANTIATE_TEST_SUITE_P(Stored, MainWindowLayouts,
                         ::testing::Values(LayoutExpectation{"A", 25, 'A', true, true},
                                           LayoutExpectation{"B", 70, 'B', true, false},
                                           LayoutExpectation{"C", 30, 'C', false, true},
                                           LayoutExpectation{"D", 70, 'D', false, false},
                                           LayoutExpectation{"", 70, 'B', true, false},
                                           LayoutExpectation{"x", 70, 'B', true, false}),
                         [](const ::testing::TestParamInfo<LayoutExpectation>& tested) {
                             // Gives names such as stored_A and stored_empty.
                             return "stored_" + storedName(tested.param);
                         });

TEST_F(MainWindowTest, DesignSizeWindowPlacesThePanelsInPixels) {
    ui::FrmMain& window = start(QStringLiteral("B"));
    // At its design size of 753 by 587, every panel lands on exact pixel rectangles.
    ASSERT_EQ(window.size(), QSize(753, 587));
    EXPECT_EQ(control<ui::PictureBox>(window, "PicBack")->geometry(), QRect(1, 29, 751, 50));
    EXPECT_EQ(control<ui::PictureBox>(window, "PicMM")->geometry(), QRect(689, 5, 59, 19));
    EXPECT_EQ(control<ui::Canvas>(window, "PicK_LST")->geometry(), QRect(1, 80, 180, 482));
    EXPECT_EQ(control<ui::Canvas>(window, "PicK_ShowMe")->geometry(), QRect(182, 80, 568, 486));
    EXPECT_EQ(control<ui::MemoBox>(window, "TxtMemo")->geometry(), QRect(182, 566, 457, 17));
    EXPECT_EQ(control<ui::PictureBox>(window, "PicRB")->geometry(), QRect(737, 566, 12, 18));
    EXPECT_EQ(window.titleText(), QStringLiteral("岚影音乐电子相册"));
}

TEST_F(MainWindowTest, LayoutButtonsStoreTheLayoutOnceStartUpIsComplete) {
    // The window is made without load(), so start-up is not complete yet. A layout click in this
    // state must not be stored.
    window_ = std::make_unique<ui::FrmMain>(*context_, prompts_, desktop_, songPlayer_);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    EXPECT_FALSE(window_->startupComplete());
    control<ui::PictureOption>(*window_, "OpC")->click();
    EXPECT_TRUE(settings().read(u"Default", u"上次窗口").isEmpty());

    // Loading with no arguments completes start-up. From then on each layout click stores its
    // letter under Default/上次窗口 and lays the window out again.
    window_->load({});
    ASSERT_TRUE(window_->startupComplete());
    control<ui::PictureOption>(*window_, "OpA")->click();
    EXPECT_EQ(settings().read(u"Default", u"上次窗口"), QStringLiteral("A"));
    EXPECT_TRUE(control<ui::Canvas>(*window_, "PicK_SLT")->isVisible());
    EXPECT_DOUBLE_EQ(window_->shownPanel().lines.front().rect.top(), 25);
    control<ui::PictureOption>(*window_, "OpD")->click();
    EXPECT_EQ(settings().read(u"Default", u"上次窗口"), QStringLiteral("D"));
    EXPECT_FALSE(control<ui::Canvas>(*window_, "PicK_LST")->isVisible());
}

TEST_F(MainWindowTest, WiderWindowShowsEnoughFillersAndKeepsThem) {
    ui::FrmMain& window = start();
    window.resize(2000, 587); // 30000 twips: seven fillers pass the right edge
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.width() == 2000; }));
    const QList<ui::PictureBox*> fillers = controls<ui::PictureBox>(window, "PicHouBu");
    // Seven fillers are needed to cover a window 2000 pixels wide.
    ASSERT_EQ(fillers.size(), 7u);
    // Each filler lies under the others it was made after, so find the last one by its place.
    const ui::PictureBox* last = *std::max_element(fillers.begin(), fillers.end(), [](auto* a, auto* b) {
        return a->geometry().right() < b->geometry().right();
    });
    EXPECT_GT(last->geometry().right(), 1999);
    EXPECT_TRUE(last->isVisible());
    window.resize(753, 587);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.width() == 753; }));
    // Making the window narrower again does not remove fillers; the count stays at seven.
    EXPECT_EQ(controls<ui::PictureBox>(window, "PicHouBu").size(), 7u);
}

TEST_F(MainWindowTest, GripResizesTheWindowByThePointersMove) {
    ui::FrmMain& window = start();
    const QSize before = window.size();
    // The pointer moves from (4, 4) to (44, 24), by 40 and 20, so the window must grow by exactly
    // that much.
    QTest::mousePress(control<ui::PictureBox>(window, "PicRB"), Qt::LeftButton, {}, QPoint(4, 4));
    QTest::mouseMove(control<ui::PictureBox>(window, "PicRB"), QPoint(44, 24));
    QTest::mouseRelease(control<ui::PictureBox>(window, "PicRB"), Qt::LeftButton, {}, QPoint(44, 24));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.size() == before + QSize(40, 20); }));
    // Laid out again for the new size.
    EXPECT_EQ(control<ui::PictureBox>(window, "PicRB")->geometry().right(), window.width() - 5);
}

TEST_F(MainWindowTest, HoveringTheToolbarExplainsTheZoneAndTheBackgroundClearsIt) {
    ui::FrmMain& window = start();
    auto* toolbar = control<ui::PictureBox>(window, "PicBack");
    auto* highlight = control<ui::HighlightFrame>(window, "SP1");
    QTest::mouseMove(toolbar, QPoint(175, 20)); // zone 3
    EXPECT_EQ(toolbar->toolTip(), QStringLiteral("清空所有的照片(音乐等)..."));
    EXPECT_TRUE(highlight->isVisible());
    // For zone 3 the highlight frame sits at (157, 5) on the toolbar.
    EXPECT_EQ(highlight->pos(), QPoint(157, 5));
    QTest::mouseMove(toolbar, QPoint(420, 20)); // zone 8: nothing there
    EXPECT_TRUE(toolbar->toolTip().isEmpty());
    EXPECT_FALSE(highlight->isVisible());

    QTest::mouseMove(toolbar, QPoint(175, 20));
    // Moving onto the window's own background, below the toolbar, takes away the tooltip and the
    // highlight.
    QTest::mouseMove(&window, QPoint(400, 585)); // the background under the note box
    EXPECT_TRUE(toolbar->toolTip().isEmpty());
    EXPECT_FALSE(highlight->isVisible());

    // While the open-album dialog is up the window is busy: the toolbar does not light up.
    bool busyMeanwhile = false;
    bool highlightedMeanwhile = true;
    // The callback runs while the open-files dialog is up. cancelNextFiles makes that dialog
    // return nothing, and pressing ZoneOpenAlbum is what shows it, so both are set up before the
    // press.
    prompts_.whileNextFilesShown([&] {
        busyMeanwhile = window.isBusy();
        QTest::mouseMove(toolbar, QPoint(175, 20));
        highlightedMeanwhile = highlight->isVisible();
    });
    prompts_.cancelNextFiles();
    window.pressToolbarZone(ui::ZoneOpenAlbum);
    EXPECT_TRUE(busyMeanwhile);
    EXPECT_FALSE(highlightedMeanwhile);
    // The window is no longer busy once the dialog closes, even though it was cancelled.
    EXPECT_FALSE(window.isBusy());
}

TEST_F(MainWindowTest, ExitAsksWithTheProgramsNameAndNoKeepsEverything) {
    ui::FrmMain& window = start();
    settings().write(context_->runSection(), u"P1_Memo", u"留着");
    QSignalSpy exited(&window, &ui::FrmMain::exited);

    // The fake answers the next question no, so nothing is cleared and the window stays.
    prompts_.answerNext(false);
    window.pressStrip(ui::StripZone::Exit);
    ASSERT_EQ(prompts_.entries().size(), 1u);
    EXPECT_EQ(prompts_.entries()[0],
              (FakePrompts::Entry{Kind::Question, QStringLiteral("结束这一段 Happy Time？"),
                                  ui::exitConfirmTitle(QCoreApplication::applicationFilePath())}));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(runValue(QStringLiteral("P1_Memo")), QStringLiteral("留着"));
    EXPECT_EQ(exited.count(), 0);

    // The menu entry is the same command.
    prompts_.answerNext(true);
    // Saying yes emits exited once, hides the window, removes the run records and hides the tray
    // icon.
    window.mainMenu().mExit->trigger();
    EXPECT_EQ(exited.count(), 1);
    EXPECT_TRUE(window.isExiting());
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(runValue(QStringLiteral("P1_Memo")).isEmpty());
    EXPECT_FALSE(window.trayIcon()->isShown());
}

TEST_F(MainWindowTest, ClearAsksFirstAndClearsOnlyOnYes) {
    ui::FrmMain& window = start();
    addRow(window, QStringLiteral("(文件)合同.doc"));

    prompts_.answerNext(false);
    window.pressToolbarZone(ui::ZoneClear);
    ASSERT_EQ(prompts_.entries().size(), 1u);
    EXPECT_EQ(prompts_.entries()[0],
              (FakePrompts::Entry{Kind::Question, QStringLiteral("确实要清空所有的照片(音乐)吗？"),
                                  QStringLiteral("请确认")}));
    EXPECT_EQ(control<QListWidget>(window, "List_LST")->count(), 1);

    prompts_.answerNext(true);
    window.pressToolbarZone(ui::ZoneClear);
    EXPECT_EQ(control<QListWidget>(window, "List_LST")->count(), 0);
    // With no rows left, the welcome panel is drawn again at its layout B position of 70.
    EXPECT_DOUBLE_EQ(window.shownPanel().lines.front().rect.top(), 70); // the welcome panel again
}

TEST_F(MainWindowTest, GuardsSayWhatIsMissingAndLaterCommandsStayQuiet) {
    ui::FrmMain& window = start();
    // The zones without a command stay quiet: no message, no dialog.
    for (int zone : {8, 12})
        window.pressToolbarZone(zone);
    EXPECT_TRUE(prompts_.entries().empty());
    // "设置桌面歌词..." opens the lyrics appearance dialog, modally, and asks nothing more.
    QString modalName;
    // trigger() below blocks while the dialog runs modally. This zero-delay timer fires inside the
    // dialog's own event loop, records the name of the active modal widget and closes it, so
    // trigger() can return.
    QTimer::singleShot(0, [&modalName] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modalName = modal->objectName();
            modal->close();
        }
    });
    window.mainMenu().mLrcSet->trigger();
    EXPECT_EQ(modalName, u"FrmColor");
    EXPECT_TRUE(prompts_.entries().empty());

    // Each command's guard speaks in turn: extracting with nothing selected, the slideshow with no
    // album open, resizing with an empty list, and resizing again after a row is added with false,
    // which gives the "尚未选中任何照片" message.
    window.pressToolbarZone(ui::ZoneExtractSelected);
    window.pressToolbarZone(ui::ZoneSlideshow);
    window.mainMenu().mChgSize->trigger();
    addRow(window, QStringLiteral("(文件)合同.doc"), false);
    window.mainMenu().mChgSize->trigger();
    const std::vector<FakePrompts::Entry> expected = {
        {Kind::Exclamation, QStringLiteral("还木有照片(音乐)被选中~~"), {}},
        {Kind::Exclamation, QStringLiteral("您还没有打开相册，或选取照片(音乐)～～"), {}},
        {Kind::Exclamation, QStringLiteral("还木有任何照片（音乐）"), {}},
        {Kind::Exclamation, QStringLiteral("尚未选中任何照片"), {}},
    };
    EXPECT_EQ(prompts_.entries(), expected);

    // While busy (a dialog of the open command is up) the toolbar ignores presses.
    prompts_.clear();
    // The press on ZoneClear made while the dialog is up leaves no question behind. The only entry
    // is the file dialog itself.
    prompts_.whileNextFilesShown([&window] { window.pressToolbarZone(ui::ZoneClear); });
    prompts_.cancelNextFiles();
    window.pressToolbarZone(ui::ZoneOpenAlbum);
    ASSERT_EQ(prompts_.entries().size(), 1u);
    EXPECT_EQ(prompts_.entries().front().kind, Kind::OpenFiles);
}

TEST_F(MainWindowTest, MenuHoldsItsEntriesInOrder) {
    ui::FrmMain& window = start();
    QStringList captions;
    // Separators are written as "-" so the menu's whole layout can be compared as one list.
    for (QAction* action : window.mainMenu().m_Main->actions())
        captions.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(captions, (QStringList{"退出", "-", "选照片(音乐等)放入相册...", "打开电子相册...",
                                     "从相册中抽出所有照片(音乐)...", "导出视频...", "-", "设置", "-",
                                     "显示/隐藏浮动歌词", "下载歌词", "显示主窗口"}));
    QStringList settingsCaptions;
    for (QAction* action : window.mainMenu().mMenu->actions())
        settingsCaptions.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(settingsCaptions, (QStringList{"批量调整照片尺寸...", "修改照片名称、文字说明和相册密码...",
                                             "-", "保存音乐播放清单...", "设置桌面歌词...", "下载歌词",
                                             "自动下载缺少的歌词", "-", "设定alb文件关联!"}));
    // The desktop lyrics can be switched from the menu while nothing plays, as lblCmd(5) can.
    Q_EMIT window.mainMenu().m_Main->aboutToShow();
    EXPECT_TRUE(window.mainMenu().mDisLrc->isEnabled());
    const QString before = settings().read(u"歌词窗口", u"DisFloat");
    window.mainMenu().mDisLrc->trigger();
    // Triggering the entry flips the stored DisFloat value; only the change matters here.
    EXPECT_NE(settings().read(u"歌词窗口", u"DisFloat"), before);
    // Nothing plays: there is no song to download lyrics for.
    EXPECT_FALSE(window.mainMenu().mDownloadLrc->isEnabled());
    // Automatic downloads are off until the user turns them on; the entry stores its choice.
    QAction* automatic = window.mainMenu().mAutoDownloadLrc;
    EXPECT_TRUE(automatic->isCheckable());
    EXPECT_FALSE(automatic->isChecked());
    automatic->trigger();
    EXPECT_EQ(settings().read(u"歌词窗口", u"自动下载"), "Y");
    // Writing "N" straight into the settings and then showing the settings menu proves that the
    // check mark is read from the settings each time the menu shows.
    settings().write(u"歌词窗口", u"自动下载", u"N");
    Q_EMIT window.mainMenu().mMenu->aboutToShow();
    EXPECT_FALSE(automatic->isChecked());
}

TEST_F(MainWindowTest, CommandLineKeepsEachArgumentAsAPath) {
    window_ = std::make_unique<ui::FrmMain>(*context_, prompts_, desktop_, songPlayer_);
    // A single argument "0" is taken as no path at all, and start-up still completes.
    window_->load({QStringLiteral("0")});
    EXPECT_TRUE(window_->commandLine().isEmpty());
    EXPECT_TRUE(window_->startupComplete());

    auto second = std::make_unique<ui::FrmMain>(*context_, prompts_, desktop_, songPlayer_);
    // Each argument stays one path, spaces and case included, and nothing is split.
    second->load({QStringLiteral("/相册/我的 相册.ALB"), QStringLiteral("/音乐/夜曲.mp3")});
    EXPECT_EQ(second->commandLine(), (QStringList{"/相册/我的 相册.ALB", "/音乐/夜曲.mp3"}));
}

TEST_F(MainWindowTest, DraggingTheBackgroundMovesTheWindow) {
    ui::FrmMain& window = start();
    const QPoint before = window.pos();
    // Dragging the background from (400, 585) to (430, 595) moves the window by (30, 10) and
    // leaves its size alone.
    QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(400, 585));
    QTest::mouseMove(&window, QPoint(430, 595));
    QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(430, 595));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.pos() == before + QPoint(30, 10); }));
    EXPECT_EQ(window.size(), QSize(753, 587));
}

TEST_F(MainWindowTest, MinimisingWithoutANotificationAreaKeepsTheWindowReachable) {
    // With no notification area, minimising keeps the window as a minimised window so it can still
    // be reached, and it closes the float tip.
    const ScopedTrayAvailability noTray(false);
    ui::FrmMain& window = start(QStringLiteral("A"));
    window.showFloatTip(QStringLiteral("文件拖放:"), QStringLiteral("  拖拉任一个文件到小图上可快速替换哦"),
                        QStringLiteral("SLT"));
    window.pressStrip(ui::StripZone::Minimise);
    EXPECT_FALSE(window.floatTip()->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isMinimized(); }));
    EXPECT_TRUE(window.isVisible());
}

TEST_F(MainWindowTest, MinimisingWithANotificationAreaHidesTheWindowAndTheIconBringsItBack) {
    // With a notification area, minimising hides the window, and a Trigger activation of the icon
    // shows it again, not minimised.
    const ScopedTrayAvailability tray(true);
    ui::FrmMain& window = start(QStringLiteral("A"));
    ASSERT_TRUE(window.trayIcon()->isShown());
    window.pressStrip(ui::StripZone::Minimise);
    EXPECT_FALSE(window.isVisible());
    Q_EMIT window.trayIcon()->systemTrayIcon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
}

TEST_F(MainWindowTest, SwitchingWindowStateMovesTheWelcomeLine) {
    ui::FrmMain& window = start();
    window.pressStrip(ui::StripZone::SwitchState);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isMaximized(); }));
    // Maximised, the welcome line moves down to 170. Restoring puts it back at 70.
    EXPECT_DOUBLE_EQ(window.shownPanel().lines.front().rect.top(), 170);
    // A double-click on the background does the same.
    QTest::mouseDClick(&window, Qt::LeftButton, {}, QPoint(3, 40));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isMaximized(); }));
    EXPECT_DOUBLE_EQ(window.shownPanel().lines.front().rect.top(), 70);
}

// The controls the layout shows, each a rectangle of the window.
std::vector<std::pair<std::string, QRect>> shownControls(ui::FrmMain& window) {
    // Collects each named control the layout shows, together with every visible reorder button, by
    // its geometry in the window.
    std::vector<std::pair<std::string, QRect>> shown;
    for (const char* name : {"PicBack", "PicMM", "PicK_LST", "PicK_SLT", "PicK_ShowMe", "TxtMemo", "OpA",
                             "OpB", "OpC", "OpD", "PicRB"}) {
        auto* widget = window.findChild<QWidget*>(QString::fromLatin1(name));
        if (widget && widget->isVisible())
            shown.emplace_back(name, widget->geometry());
    }
    const auto reorder = controls<ui::PictureBox>(window, "CmdUpDown");
    for (qsizetype i = 0; i < reorder.size(); ++i) {
        if (reorder[i]->isVisible())
            shown.emplace_back("CmdUpDown" + std::to_string(i), reorder[i]->geometry());
    }
    return shown;
}

TEST_F(MainWindowTest, TheWindowKeepsTheSizeAtWhichTheLayoutsControlsFit) {
    ui::FrmMain& window = start(QStringLiteral("B"));
    const struct {
        const char* button;
        ui::Layout layout;
    } layouts[] = {
        {"OpA", ui::Layout::A}, {"OpB", ui::Layout::B}, {"OpC", ui::Layout::C}, {"OpD", ui::Layout::D}};
    for (const auto& l : layouts) {
        SCOPED_TRACE(l.button);
        control<ui::PictureOption>(window, l.button)->click();
        // Each layout's minimum fits inside the design size. Asking for 103 by 87 is clamped to
        // exactly that minimum.
        const QSize least = ui::minimumWindowSize(l.layout);
        EXPECT_LE(least.width(), 753);
        EXPECT_LE(least.height(), 587);
        window.resize(103, 87); // what dragging the grip far up and left asks for
        EXPECT_EQ(window.size(), least);
        const auto shown = shownControls(window);
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const auto& [name, rect] = shown[i];
            EXPECT_TRUE(window.rect().contains(rect)) << name;
            for (std::size_t j = i + 1; j < shown.size(); ++j) {
                // The first layout button lies over the end of the note box, by design.
                if (name == "TxtMemo" && shown[j].first == "OpA")
                    continue;
                // Neighbours are placed in twips and rounded to pixels each on its own: they may
                // share one column or row of pixels, never more.
                const QRect common = rect.intersected(shown[j].second);
                // Allows a shared strip one pixel wide or high; a larger overlap fails.
                EXPECT_TRUE(common.isEmpty() || common.width() <= 1 || common.height() <= 1)
                    << name << " over " << shown[j].first;
            }
        }
    }

    // Restoring never goes below the minimum, even of a layout chosen while maximised.
    control<ui::PictureOption>(window, "OpD")->click();
    // The window is clamped to layout D's minimum before maximising. Layout A is then chosen while
    // maximised, and restoring must grow the window to at least A's minimum instead of going back
    // to D's smaller size.
    window.resize(1, 1);
    window.pressStrip(ui::StripZone::SwitchState);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isMaximized(); }));
    control<ui::PictureOption>(window, "OpA")->click();
    window.pressStrip(ui::StripZone::SwitchState);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isMaximized(); }));
    const QSize least = ui::minimumWindowSize(ui::Layout::A);
    EXPECT_GE(window.width(), least.width());
    EXPECT_GE(window.height(), least.height());
}

} // namespace
} // namespace lyalbum::test
