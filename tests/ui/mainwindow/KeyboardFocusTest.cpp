// The window by keyboard alone: Tab goes through every control as the eye reads the window, the
// focus shows, and the controls that are pictures act on their keys as buttons do.
#include "MainWindowFixture.h"

#include "ui/common/ClickableLabel.h"
#include "ui/common/PictureControls.h"
#include "ui/common/ZoneButtons.h"
#include "ui/mainwindow/Toolbar.h"

#include "QtPrinters.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QSignalSpy>

using namespace lyalbum;
using namespace lyalbum::test;

namespace {

QString focusName() {
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return QStringLiteral("(none)");
    const QVariant index = focus->property("index");
    return focus->objectName() + (index.isValid() ? QString::number(index.toInt()) : QString());
}

void tab(QWidget& window, bool back = false) {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window,
                    back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
}

// The focus ring drawn over a picture control, when it shows.
const QWidget* shownRing(const QWidget& control) {
    const auto* ring = control.findChild<QWidget*>(QStringLiteral("focusRing"), Qt::FindDirectChildrenOnly);
    return ring && ring->isVisible() ? ring : nullptr;
}

} // namespace

TEST_F(MainWindowTest, TabGoesThroughTheWindowAsTheEyeReadsIt) {
    ui::FrmMain& window = start();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(focusName(), u"List_LST") << "the list has the keys at the start";

    QStringList forward;
    for (int i = 0; i < 40 && (forward.isEmpty() || forward.back() != u"List_LST"); ++i) {
        tab(window);
        forward << focusName();
    }
    const QStringList expected = {
        QStringLiteral("CmdUpDown"),     QStringLiteral("CmdUpDown"),  QStringLiteral("CmdUpDown"),
        QStringLiteral("CmdUpDown"),     QStringLiteral("PicShowMe"),  QStringLiteral("TxtMemo"),
        QStringLiteral("lblCmd0"),       QStringLiteral("lblCmd1"),    QStringLiteral("lblCmd2"),
        QStringLiteral("lblCmd3"),       QStringLiteral("lblCmd4"),    QStringLiteral("LblProgress"),
        QStringLiteral("lblVol"),        QStringLiteral("lbl_RNDmp3"), QStringLiteral("Lbl_DQXH"),
        QStringLiteral("lbl_onekeymp3"), QStringLiteral("lblCmd5"),    QStringLiteral("lblCmd6"),
        QStringLiteral("lblSleep"),      QStringLiteral("lblFindLrc"), QStringLiteral("OpB"),
        QStringLiteral("PicMM"),         QStringLiteral("PicBack"),    QStringLiteral("List_LST")};
    EXPECT_EQ(forward.join(u' '), expected.join(u' '));

    // Shift+Tab goes back the same way.
    QStringList backward;
    for (int i = 0; i < 3; ++i) {
        tab(window, true);
        backward << focusName();
    }
    EXPECT_EQ(backward.join(u' '), u"PicBack PicMM OpB");

    // Among the layouts the arrows move and choose, as among option buttons.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(focusName(), u"OpC");
    EXPECT_TRUE(control<QAbstractButton>(window, "OpC")->isChecked());
    tab(window);
    tab(window, true);
    EXPECT_EQ(focusName(), u"OpC") << "Tab comes back to the chosen one";
}

// The toolbar is one stop: the arrows choose a command, the ring shows which, and Enter does what
// a click on it does.
TEST_F(MainWindowTest, TheToolbarsCommandsAreChosenByArrowsAndPressedByEnter) {
    ui::FrmMain& window = start();
    prompts_.setStrict(false);
    auto* toolbar = control<ui::PictureBox>(window, "PicBack");
    toolbar->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(toolbar->hasFocus());
    const QWidget* ring = shownRing(*toolbar);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ui::keyboardZone(*toolbar), 0);
    const int zoneWidth = toolbar->width() / ui::kToolbarZoneCount;
    EXPECT_EQ(ring->geometry(), QRect(0, 0, zoneWidth, toolbar->height()));

    QTest::keyClick(toolbar, Qt::Key_Right);
    QTest::keyClick(toolbar, Qt::Key_Right);
    EXPECT_EQ(ui::keyboardZone(*toolbar), ui::ZoneOpenAlbum);
    EXPECT_EQ(ring->geometry().left(), ui::ZoneOpenAlbum * zoneWidth);
    QTest::keyClick(toolbar, Qt::Key_Left);
    EXPECT_EQ(ui::keyboardZone(*toolbar), ui::ZoneMakeAlbum);
    QTest::keyClick(toolbar, Qt::Key_End);
    EXPECT_EQ(ui::keyboardZone(*toolbar), 8) << "help, the ninth command";
    EXPECT_EQ(ring->geometry().left(), ui::ZoneHelp * zoneWidth) << "past the gap before it";
    QTest::keyClick(toolbar, Qt::Key_Right);
    EXPECT_EQ(ui::keyboardZone(*toolbar), 8) << "the last stays the last";
    QTest::keyClick(toolbar, Qt::Key_Home);
    QTest::keyClick(toolbar, Qt::Key_Right);
    QTest::keyClick(toolbar, Qt::Key_Right);

    window.pressToolbarZone(ui::ZoneOpenAlbum);
    const std::vector<FakePrompts::Entry> clicked = prompts_.entries();
    ASSERT_FALSE(clicked.empty());
    prompts_.clear();
    toolbar->setFocus(Qt::TabFocusReason);
    QTest::keyClick(toolbar, Qt::Key_Return);
    EXPECT_EQ(prompts_.entries(), clicked);

    // A click takes the ring away; the keys still act on the toolbar.
    QTest::mouseClick(toolbar, Qt::RightButton, {}, QPoint(1, 1));
    EXPECT_EQ(shownRing(*toolbar), nullptr);
}

// The player's buttons and the reorder buttons are clicked by Space as buttons are; the focused
// one shows the ring, the others do not.
TEST_F(MainWindowTest, FocusedPictureButtonsAreClickedBySpace) {
    ui::FrmMain& window = start();
    ui::ClickableLabel* stop = nullptr;
    for (auto* label : window.findChildren<ui::ClickableLabel*>(QStringLiteral("lblCmd"))) {
        if (label->property("index").toInt() == 1)
            stop = label;
    }
    ASSERT_NE(stop, nullptr);
    QSignalSpy clicked(stop, &ui::ClickableLabel::clicked);
    const QImage unfocused = stop->grab().toImage();
    stop->setFocus(Qt::TabFocusReason);
    EXPECT_NE(stop->grab().toImage(), unfocused) << "the focus shows";
    QTest::keyClick(stop, Qt::Key_Space);
    QTest::keyClick(stop, Qt::Key_Return);
    EXPECT_EQ(clicked.count(), 2);

    // Alt with ↑ ↓ Home End in the list moves the selected row, as the reorder buttons do.
    QStringList files;
    for (const char* name : {"a.doc", "b.doc", "c.doc"}) {
        files << documents_.filePath(QString::fromLatin1(name));
        QFile(files.back()).open(QIODevice::WriteOnly);
    }
    window.load(files);
    auto* list = control<QListWidget>(window, "List_LST");
    ASSERT_EQ(list->count(), 3);
    const auto rows = [list] {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text().right(5);
        return texts.join(u' ');
    };
    list->setCurrentRow(0);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(rows(), u"b.doc a.doc c.doc");
    QTest::keyClick(list, Qt::Key_End, Qt::AltModifier);
    EXPECT_EQ(rows(), u"b.doc c.doc a.doc");
    QTest::keyClick(list, Qt::Key_Home, Qt::AltModifier);
    EXPECT_EQ(rows(), u"a.doc b.doc c.doc");
    QTest::keyClick(list, Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(rows(), u"a.doc b.doc c.doc") << "the first stays the first";

    // The reorder button "down one" by Space.
    const auto reorder = controls<ui::PictureBox>(window, "CmdUpDown");
    ASSERT_EQ(reorder.size(), 4);
    list->setCurrentRow(1);
    reorder[2]->setFocus(Qt::TabFocusReason);
    EXPECT_NE(shownRing(*reorder[2]), nullptr);
    QTest::keyClick(reorder[2], Qt::Key_Space);
    EXPECT_EQ(rows(), u"a.doc c.doc b.doc");
}
