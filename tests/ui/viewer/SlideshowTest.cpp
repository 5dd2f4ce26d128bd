// The slideshow, the full-screen window and the keys of the picture.
#include "ViewerFixture.h"
#include "ui/workset/WorksetView.h"

#include "ui/common/NotesBox.h"
#include "ui/common/PictureControls.h"
#include "ui/viewer/FrmQuanPin.h"
#include "ui/viewer/ZoomBar.h"

#include <QLabel>
#include <QSignalSpy>

using namespace lyalbum;
using namespace lyalbum::test;
using Kind = FakePrompts::Kind;

namespace {

// Sends a press and its release straight to the widget, with no modifiers. sendEvent delivers
// synchronously, so the effect can be checked right after the call. Text is passed for keys whose
// handling reads the typed character, such as -, + and =.
void press(QWidget* widget, int key, const QString& text = {}) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &up);
}

} // namespace

TEST_F(ViewerTest, SlideshowStepsThroughThePhotosOnly) {
    ui::FrmMain& window = startViewer();
    // Only 1.jpg and 3.bmp are photos here; the mp3, doc and lrc items must be skipped by the
    // slideshow.
    add({writePhoto(QStringLiteral("1.jpg"), QSize(40, 30)), writeFile(QStringLiteral("2.mp3"), "ID3"),
         writePhoto(QStringLiteral("3.bmp"), QSize(40, 30)), writeFile(QStringLiteral("4.doc"), "doc"),
         writeFile(QStringLiteral("5.lrc"), "[00:01]x")});
    QSignalSpy toggled(&viewer(), &ui::Viewer::slideshowToggled);
    viewer().toggleSlideshow();
    ASSERT_TRUE(viewer().slideshowRunning());
    // Starting the slideshow sets timer1 to 1000 ms and emits slideshowToggled once. It also shows
    // the SP1 highlight frame with the border colour checked here.
    EXPECT_EQ(timer1().interval(), 1000);
    EXPECT_EQ(toggled.size(), 1);
    EXPECT_TRUE(control<ui::HighlightFrame>(window, "SP1")->isVisible());
    EXPECT_EQ(control<ui::HighlightFrame>(window, "SP1")->borderColor(), QColor(20, 20, 0));

    std::vector<int> shown;
    for (int i = 0; i < 4; ++i) {
        control<ui::HighlightFrame>(window, "SP1")
            ->hide(); // a press elsewhere; every tick shows the highlight again
        ASSERT_TRUE(timer1().tick());
        shown.push_back(control<QListWidget>(window, "List_LST")->currentRow() + 1);
        EXPECT_TRUE(control<ui::HighlightFrame>(window, "SP1")->isVisible());
    }
    // The ticks land on item 1, then 3, then wrap back to 1 and 3, never stopping on items 2, 4 or
    // 5.
    EXPECT_EQ(shown, (std::vector<int>{1, 3, 1, 3}));
    // The picture shows them: the bmp's halves are there.
    EXPECT_TRUE(near(picture().pixelColor(picture().width() / 4, picture().height() / 2), kLeftColour));

    // During the slideshow the zoom bar is not offered.
    QTest::mouseMove(control<ui::Canvas>(window, "PicK_ShowMe"), QPoint(30, 3));
    EXPECT_TRUE(zoomBar()->isHidden());

    // Stopping hides the highlight and sets its border to the other colour, so both colours are
    // pinned.
    viewer().toggleSlideshow();
    EXPECT_FALSE(viewer().slideshowRunning());
    EXPECT_FALSE(control<ui::HighlightFrame>(window, "SP1")->isVisible());
    EXPECT_EQ(control<ui::HighlightFrame>(window, "SP1")->borderColor(), QColor(240, 240, 240));
}

TEST_F(ViewerTest, SlideshowWithoutPhotosStopsItself) {
    ui::FrmMain& window = startViewer();
    // Only non-photos are added, with item 2 selected. The first tick finds no photo, stops the
    // slideshow by itself and leaves row 1 (item 2) selected.
    add({writeFile(QStringLiteral("1.mp3"), "ID3"), writeFile(QStringLiteral("2.doc"), "doc")});
    select(2);
    viewer().toggleSlideshow();
    ASSERT_TRUE(viewer().slideshowRunning());
    EXPECT_TRUE(timer1().tick());
    EXPECT_FALSE(viewer().slideshowRunning());
    EXPECT_EQ(control<QListWidget>(window, "List_LST")->currentRow(), 1);
    EXPECT_FALSE(control<ui::HighlightFrame>(window, "SP1")->isVisible());

    // An empty list is refused.
    set().clear();
    // With the set cleared, the toggle never starts and shows exactly this exclamation, with an
    // empty title.
    viewer().toggleSlideshow();
    EXPECT_FALSE(viewer().slideshowRunning());
    EXPECT_EQ(prompts_.messages().back(),
              (FakePrompts::Entry{Kind::Exclamation, QStringLiteral("您还没有打开相册，或选取照片(音乐)～～"),
                                  QString()}));
}

TEST_F(ViewerTest, DoubleClickDuringTheSlideshowGoesFullScreen) {
    ui::FrmMain& window = startViewer();
    add({writePhoto(QStringLiteral("一.jpg"), QSize(64, 48)),
         writePhoto(QStringLiteral("二.jpg"), QSize(64, 48))});
    select(1);

    // Without a slideshow a double-click does nothing.
    QTest::mouseDClick(control<ui::Canvas>(window, "PicShowMe"), Qt::LeftButton);
    EXPECT_FALSE(viewer().fullScreen());

    viewer().toggleSlideshow();
    // During the slideshow, a double-click sets fullScreen() at once, but the window is only made
    // on the next tick. That tick also moves on from 一.jpg to 二.jpg.
    QTest::mouseDClick(control<ui::Canvas>(window, "PicShowMe"), Qt::LeftButton);
    EXPECT_TRUE(viewer().fullScreen());
    EXPECT_EQ(viewer().fullScreenWindow(), nullptr);

    timer1().tick();
    ui::FrmQuanPin* full = viewer().fullScreenWindow();
    ASSERT_NE(full, nullptr);
    EXPECT_TRUE(full->isVisible());
    EXPECT_EQ(full->lblName->text(), QStringLiteral("二.jpg"));
    // The window covers the screen's geometry directly rather than through the full-screen state.
    // The canvas fills it, and the name label sits 40 pixels above the bottom.
    EXPECT_EQ(full->geometry(), window.screen()->geometry());
    EXPECT_FALSE(full->windowState() & Qt::WindowFullScreen) << "placed by hand where windows can be";
    EXPECT_EQ(full->PicShowMe->geometry(), QRect(QPoint(0, 0), full->size()));
    EXPECT_EQ(full->lblName->y(), full->height() - 40);
    const QImage shown = full->PicShowMe->image();
    // A pixel a quarter of the way in from each side samples one of the photo's two colour halves,
    // showing the picture is not flipped.
    EXPECT_TRUE(near(shown.pixelColor(shown.width() / 4, shown.height() / 2), kLeftColour));
    EXPECT_TRUE(near(shown.pixelColor(3 * shown.width() / 4, shown.height() / 2), kRightColour));

    // A click pauses and resumes; a double-click goes back with the slideshow running.
    QTest::mouseClick(full->PicShowMe, Qt::LeftButton);
    EXPECT_FALSE(viewer().slideshowRunning());
    QTest::mouseClick(full->PicShowMe, Qt::LeftButton);
    EXPECT_TRUE(viewer().slideshowRunning());
    QTest::mouseClick(full->PicShowMe, Qt::LeftButton);
    QTest::mouseDClick(full->PicShowMe, Qt::LeftButton);
    EXPECT_FALSE(viewer().fullScreen());
    EXPECT_TRUE(viewer().slideshowRunning());
    // The full-screen window goes away through a deferred delete, so posted DeferredDelete events
    // are run before fullScreenWindow() is expected to be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(viewer().fullScreenWindow(), nullptr);
    // The double-click's last release went to the window that closed: the button is let go here.
    QTest::mouseRelease(control<ui::Canvas>(window, "PicShowMe"), Qt::LeftButton);
}

TEST_F(ViewerTest, AlbumPhotosGoFullScreenToo) {
    startViewer();
    const QString album =
        makeAlbum(QStringLiteral("册.alb"), {writePhoto(QStringLiteral("甲.jpg"), QSize(64, 48)),
                                             writePhoto(QStringLiteral("乙.jpg"), QSize(64, 48))});
    // The album was made without a password argument, and it is loaded with a null key.
    controller<ui::WorksetView>(*window_).loadAlbum(album, nullptr);
    controller<ui::WorksetView>(*window_).settleAlbum();
    select(1);
    viewer().showFullScreen();
    ui::FrmQuanPin* full = viewer().fullScreenWindow();
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->lblName->text(), QStringLiteral("甲.jpg"));
    // Never enlarged: 64 × 48 in the middle of the black screen.
    const QImage shown = full->PicShowMe->image();
    // The picture is shown unscaled at 64×48, so each colour half is 32 pixels wide and 16 pixels
    // either side of the centre lands inside one half. A corner point such as (10, 10) is outside
    // the picture and must be black.
    const QPoint centre(shown.width() / 2, shown.height() / 2);
    EXPECT_TRUE(near(shown.pixelColor(centre.x() - 16, centre.y()), kLeftColour));
    EXPECT_TRUE(near(shown.pixelColor(centre.x() + 16, centre.y()), kRightColour));
    EXPECT_EQ(shown.pixelColor(10, 10), QColor(Qt::black));
    viewer().leaveFullScreen();
    EXPECT_FALSE(viewer().fullScreen());
}

TEST_F(ViewerTest, FullScreenStepsThroughThePhotosWithTheArrowsAndPageKeys) {
    startViewer();
    // Item 2 is a doc, so Right and PageDown from item 1 jump over it. At either end a key leaves
    // the selection where it is: Right at item 4, Left at item 1.
    add({writePhoto(QStringLiteral("一.jpg"), QSize(64, 48)), writeFile(QStringLiteral("歌.doc"), "doc"),
         writePhoto(QStringLiteral("二.jpg"), QSize(64, 48)),
         writePhoto(QStringLiteral("三.jpg"), QSize(64, 48))});
    select(1);
    viewer().showFullScreen();
    ui::FrmQuanPin* full = viewer().fullScreenWindow();
    ASSERT_NE(full, nullptr);
    const struct {
        int key;
        int item; // selected after the key
        const char* shown;
    } steps[] = {
        {Qt::Key_Right, 3, "二.jpg"},  {Qt::Key_PageDown, 4, "三.jpg"}, {Qt::Key_Right, 4, "三.jpg"},
        {Qt::Key_PageUp, 3, "二.jpg"}, {Qt::Key_Left, 1, "一.jpg"},     {Qt::Key_Left, 1, "一.jpg"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.shown);
        press(full, step.key);
        EXPECT_EQ(controller<ui::WorksetView>(*window_).selectedItem(), step.item);
        EXPECT_TRUE(viewer().fullScreen());
        EXPECT_TRUE(full->isVisible());
        EXPECT_EQ(full->lblName->text(), QString::fromUtf8(step.shown));
    }
    viewer().leaveFullScreen();
}

TEST_F(ViewerTest, KeysDoWhatTheCommandsDo) {
    ui::FrmMain& window = startViewer();
    add({writePhoto(QStringLiteral("a.jpg"), QSize(300, 200)), writeFile(QStringLiteral("b.doc"), "doc")});
    select(1);
    QWidget* list = control<QListWidget>(window, "List_LST");

    struct Case {
        int key;
        const char* text;
        const char* caption;
    };
    // The captions walk the zoom steps. Pressing - twice goes 100 → 80 → 60, and + returns to 80.
    // = acts like +, giving 100 then 150. 0 goes back to 100%, and 1 shows the photo at its own
    // size.
    const Case zoomKeys[] = {
        {Qt::Key_Minus, "-", "80%,"},  {Qt::Key_Minus, "-", "60%,"},  {Qt::Key_Plus, "+", "80%,"},
        {Qt::Key_Equal, "=", "100%,"}, {Qt::Key_Equal, "=", "150%,"}, {Qt::Key_0, "0", "100%,"},
        {Qt::Key_1, "1", "原大,"},
    };
    for (const Case& c : zoomKeys) {
        SCOPED_TRACE(c.text);
        press(list, c.key, QString::fromLatin1(c.text));
        EXPECT_EQ(zoomBar()->lbl_Zoom->text(), QString::fromUtf8(c.caption));
    }
    // After the 1 key, the canvas takes the photo's own 300×200.
    EXPECT_EQ(control<ui::Canvas>(window, "PicShowMe")->size(), QSize(300, 200));

    // The arrows walk the items from the window and the picture too, not only from the list.
    press(&window, Qt::Key_Right);
    EXPECT_EQ(controller<ui::WorksetView>(window).selectedItem(), 2);
    press(control<ui::Canvas>(window, "PicShowMe"), Qt::Key_Left);
    EXPECT_EQ(controller<ui::WorksetView>(window).selectedItem(), 1);

    // Space in the list ticks the row, as list views do; F5 runs the slideshow.
    press(list, Qt::Key_Space, QStringLiteral(" "));
    EXPECT_FALSE(viewer().slideshowRunning());
    EXPECT_FALSE(set().item(1).ticked);
    press(list, Qt::Key_Space, QStringLiteral(" "));
    EXPECT_TRUE(set().item(1).ticked);
    QTest::keyClick(list, Qt::Key_F5);
    EXPECT_TRUE(viewer().slideshowRunning());
    QTest::keyClick(list, Qt::Key_F5);
    EXPECT_FALSE(viewer().slideshowRunning());

    // F11 opens the full-screen window at once. Escape in that window leaves full screen, and no
    // slideshow is left running.
    press(list, Qt::Key_F11);
    ASSERT_NE(viewer().fullScreenWindow(), nullptr);
    EXPECT_TRUE(viewer().fullScreenWindow()->isVisible());
    press(viewer().fullScreenWindow(), Qt::Key_Escape);
    EXPECT_FALSE(viewer().fullScreen());
    EXPECT_FALSE(viewer().slideshowRunning());

    // Return on a selected photo goes full screen, and F11 from the list takes it back out.
    press(list, Qt::Key_Return);
    EXPECT_TRUE(viewer().fullScreen());
    press(list, Qt::Key_F11);
    EXPECT_FALSE(viewer().fullScreen());

    // Typing in the notes box is text, not commands.
    control<ui::MemoBox>(window, "TxtMemo")->clear();
    control<ui::MemoBox>(window, "TxtMemo")->setFocus();
    // 1, space, + and 0 are all command keys in the list; typed in the notes box they must stay
    // plain text.
    QTest::keyClicks(control<ui::MemoBox>(window, "TxtMemo"), QStringLiteral("1 +0"));
    EXPECT_EQ(control<ui::MemoBox>(window, "TxtMemo")->text(), QStringLiteral("1 +0"));
    EXPECT_FALSE(viewer().slideshowRunning());

    // Zoom keys need a selected photo; Enter on another kind does not go full screen.
    select(2);
    press(list, Qt::Key_Minus, QStringLiteral("-"));
    // With the doc selected, the minus key leaves the zoom step at 0.
    EXPECT_EQ(viewer().zoom().step, 0);
    press(list, Qt::Key_Return);
    EXPECT_FALSE(viewer().fullScreen());
}

// Where the desktop places windows itself (Wayland), the full-screen window asks for full screen.
TEST(FullScreenWindow, WhereTheDesktopPlacesWindowsItAsksForFullScreen) {
    // Passing true to coverScreen takes the path for desktops that place windows themselves: the
    // window asks for the full-screen state. Once shown, it still ends up with the screen's
    // geometry, and its canvas fills it.
    ui::FrmQuanPin full;
    full.coverScreen(QGuiApplication::primaryScreen(), true);
    EXPECT_TRUE(full.windowState() & Qt::WindowFullScreen);
    full.show();
    EXPECT_EQ(full.geometry(), QGuiApplication::primaryScreen()->geometry());
    EXPECT_EQ(full.PicShowMe->geometry(), QRect(QPoint(0, 0), full.size()));
}
