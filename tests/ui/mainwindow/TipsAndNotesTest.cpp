// Floating tips with their "不再提示" settings, and the note box with its editor.
#include "MainWindowFixture.h"

#include "ManualTicker.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/FloatTip.h"
#include "ui/common/NotesBox.h"
#include "ui/common/PictureControls.h"

#include <QApplication>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace lyalbum::test {
namespace {

using Kind = FakePrompts::Kind;

// tipPosition is checked against worked positions for a 2265 by 945 bubble on a 19200 by 12000
// screen.
TEST(FloatTipPlace, HintsInsideTheWindowsFrame) {
    const QSize bubble(2265, 945);
    const QRect screen(0, 0, 19200, 12000);
    const struct {
        ui::TipHint hint;
        QRect window;
        QPoint at;
    } cases[] = {
        // 250 inside the window's right edge, at any place on the screen.
        {ui::TipHint::DropOnThumbnail, {1500, 900, 11295, 8805}, {1500 + 11295 - 2265 - 250, 1400}},
        {ui::TipHint::DropOnThumbnail, {7700, 900, 11295, 8805}, {7700 + 11295 - 2265 - 250, 1400}},
        {ui::TipHint::DropOnList, {1500, 900, 11295, 8805}, {1500 + 1950, 900 + 1500}},
        // A window too small for the usual place keeps the bubble inside its edges.
        {ui::TipHint::DropOnList, {1500, 900, 3000, 2000}, {1500 + 3000 - 2265, 900 + 2000 - 945}},
        {ui::TipHint::DropOnThumbnail, {1500, 900, 2400, 1200}, {1500, 900 + 1200 - 945}},
        // The slideshow hint three quarters across the screen, inside a window that reaches there.
        {ui::TipHint::Slideshow, {0, 0, 19200, 12000}, {14400, 700}},
        {ui::TipHint::Slideshow, {1500, 900, 11295, 8805}, {1500 + 11295 - 2265, 900 + 700}},
    };
    for (const auto& c : cases) {
        const QPoint at = ui::tipPosition(c.hint, c.window, bubble, screen);
        EXPECT_EQ(at, c.at);
        // In every case the whole bubble rect must lie inside the window.
        EXPECT_TRUE(c.window.contains(QRect(at, bubble))) << at.x() << "," << at.y();
    }
}

// Keys match in any letter case, and an unknown key gives None. Layouts A, B and C have drop
// hints; D has none.
TEST(FloatTipPlace, KeysChooseHintsInAnyCase) {
    EXPECT_EQ(ui::tipHintFromKey(u"SLT"), ui::TipHint::DropOnThumbnail);
    EXPECT_EQ(ui::tipHintFromKey(u"lst"), ui::TipHint::DropOnList);
    EXPECT_EQ(ui::tipHintFromKey(u"Slide"), ui::TipHint::Slideshow);
    EXPECT_EQ(ui::tipHintFromKey(u"ZOOM"), ui::TipHint::None);
    ASSERT_TRUE(ui::dropTipForLayout(ui::Layout::A));
    EXPECT_EQ(ui::dropTipForLayout(ui::Layout::C)->key, QStringLiteral("SLT"));
    EXPECT_EQ(ui::dropTipForLayout(ui::Layout::B)->key, QStringLiteral("LST"));
    EXPECT_FALSE(ui::dropTipForLayout(ui::Layout::D));
}

class Tips : public MainWindowTest {
protected:
    // The request's key decides which NoshowFloatTip_ setting can suppress the hint.
    void showHint(ui::FrmMain& window, const ui::TipRequest& request) {
        window.showFloatTip(request.title, request.text, request.key);
    }
    // A window without a bubble counts as showing none.
    static bool tipShown(const ui::FrmMain& window) {
        return window.floatTip() && window.floatTip()->isVisible();
    }
};

TEST_F(Tips, SwitchedOffHintStaysAwayOthersStillShow) {
    ui::FrmMain& window = start(QStringLiteral("A"));
    // Written after start, this setting takes effect when the hint is asked for. It holds back
    // only the hint keyed LST.
    settings().write(u"Default", u"NoshowFloatTip_LST", u"Y");

    showHint(window, *ui::dropTipForLayout(ui::Layout::B));
    EXPECT_FALSE(tipShown(window));

    showHint(window, *ui::dropTipForLayout(ui::Layout::A));
    ASSERT_TRUE(tipShown(window));
    EXPECT_EQ(window.floatTip()->lblA->text(), QStringLiteral("提示①文件拖放:"));
    EXPECT_EQ(window.floatTip()->LblB->text(), QStringLiteral("  拖拉任一个文件到小图上可快速替换哦"));

    showHint(window, ui::slideshowTip());
    EXPECT_TRUE(tipShown(window));
    EXPECT_EQ(window.floatTip()->lblA->text(), QStringLiteral("提示③幻灯轮播"));
}

TEST_F(Tips, NoShowAgainStoresTheHintsSettingAndCloses) {
    ui::FrmMain& window = start(QStringLiteral("A"));
    showHint(window, ui::slideshowTip());
    ASSERT_TRUE(tipShown(window));
    // Clicking this label writes Y under the slideshow hint's key, SLIDE, and nothing under SLT,
    // then closes the bubble.
    QTest::mouseClick(window.floatTip()->lbl_NoShowAgain, Qt::LeftButton);
    EXPECT_EQ(settings().read(u"Default", u"NoshowFloatTip_SLIDE"), QStringLiteral("Y"));
    EXPECT_TRUE(settings().read(u"Default", u"NoshowFloatTip_SLT").isEmpty());
    EXPECT_FALSE(tipShown(window));
    // After that setting, the full-screen hint stays away too.
    showHint(window, ui::fullScreenTip());
    EXPECT_FALSE(tipShown(window));

    // The "x" closes without switching anything off.
    showHint(window, *ui::dropTipForLayout(ui::Layout::A));
    ASSERT_TRUE(tipShown(window));
    QTest::mouseClick(window.floatTip()->lblClose, Qt::LeftButton);
    EXPECT_FALSE(tipShown(window));
    EXPECT_TRUE(settings().read(u"Default", u"NoshowFloatTip_SLT").isEmpty());
}

TEST_F(Tips, BubbleClosesItselfOnItsSixteenthTick) {
    ui::FrmMain& window = start(QStringLiteral("A"));
    showHint(window, *ui::dropTipForLayout(ui::Layout::A));
    ui::FrmTip* tip = window.floatTip();
    for (int tick = 1; tick <= 15; ++tick)
        tip->tick();
    EXPECT_TRUE(tip->isVisible());
    tip->tick();
    EXPECT_FALSE(tip->isVisible());
}

TEST_F(Tips, ItsTimerRunsWhileTheBubbleIsShownAndItsSixteenthTickClosesIt) {
    QWidget owner;
    owner.setGeometry(100, 100, 753, 587);
    // A standalone bubble whose timer has an 800 interval and is inactive until the bubble is
    // presented.
    ui::FrmTip tip(settings(), &owner, tasks::manualTickers());
    tasks::ManualTicker& timer = tasks::manual(tip.Timer1());
    EXPECT_EQ(timer.interval(), 800);
    EXPECT_FALSE(timer.isActive());

    const ui::TipRequest hint = ui::slideshowTip();
    const QRect screen(0, 0, 1280, 800);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        // Shown again, the count starts over.
        ASSERT_TRUE(tip.present(hint.title, hint.text, hint.key, owner.geometry(), screen));
        EXPECT_TRUE(timer.isActive());
        for (int tick = 1; tick <= 15; ++tick)
            ASSERT_TRUE(timer.tick());
        EXPECT_TRUE(tip.isVisible());
        ASSERT_TRUE(timer.tick());
        EXPECT_FALSE(tip.isVisible());
        EXPECT_FALSE(timer.isActive());
    }
}

TEST_F(Tips, NoHintOverAHiddenWindowAndLayoutsBAndDCloseIt) {
    ui::FrmMain& window = start(QStringLiteral("A"));
    // Over a hidden window, no bubble appears.
    window.hide();
    showHint(window, *ui::dropTipForLayout(ui::Layout::A));
    EXPECT_FALSE(tipShown(window));

    window.show();
    showHint(window, *ui::dropTipForLayout(ui::Layout::A));
    ASSERT_TRUE(tipShown(window));
    // Switching to layout C leaves the bubble up; switching to D closes it.
    control<ui::PictureOption>(window, "OpC")->click();
    EXPECT_TRUE(tipShown(window));
    control<ui::PictureOption>(window, "OpD")->click();
    EXPECT_FALSE(tipShown(window));
}

TEST_F(Tips, AModalDialogKeepsTheBubbleOutOfSightUntilItIsAnswered) {
    ui::FrmMain& window = start(QStringLiteral("A"));
    const ui::TipRequest hint = *ui::dropTipForLayout(ui::Layout::A);
    showHint(window, hint);
    ASSERT_TRUE(tipShown(window));
    // Inside the window's frame.
    EXPECT_TRUE(window.frameGeometry().contains(window.floatTip()->frameGeometry()))
        << window.floatTip()->x() << "," << window.floatTip()->y();

    // A dialog opening over the window hides the bubble; a hint asked for meanwhile waits too.
    bool hiddenMeanwhile = false;
    // A zero-delay single shot runs inside dialog.exec's event loop, so it sees the modal dialog
    // as active. An ASSERT there only leaves the lambda.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        hiddenMeanwhile = !tipShown(window);
        showHint(window, hint);
        hiddenMeanwhile = hiddenMeanwhile && !tipShown(window);
        // Rejecting ends exec, so the test goes on with the bubble shown again.
        static_cast<QDialog*>(dialog)->reject();
    });
    QDialog dialog(&window);
    dialog.exec();
    EXPECT_TRUE(hiddenMeanwhile);
    EXPECT_TRUE(tipShown(window));

    // A bubble closed before the dialog stays closed after it.
    window.floatTip()->hide();
    // The dialog is rejected the same way, but this time the bubble was hidden before it opened.
    QTimer::singleShot(0, [] { static_cast<QDialog*>(QApplication::activeModalWidget())->reject(); });
    QDialog again(&window);
    again.exec();
    EXPECT_FALSE(tipShown(window));
}

class Notes : public MainWindowTest {
protected:
    // Runs act on the editor once it is open (modal), then double-clicks the note box.
    void withEditor(ui::FrmMain& window, std::function<void(ui::FrmMemo&)> act) {
        bool reached = false;
        // This is scheduled before the double-click, because the editor is modal and the
        // double-click does not return until it closes.
        QTimer::singleShot(0, [&] {
            auto* editor = qobject_cast<ui::FrmMemo*>(QApplication::activeModalWidget());
            ASSERT_NE(editor, nullptr);
            reached = true;
            act(*editor);
        });
        QTest::mouseDClick(control<ui::MemoBox>(window, "TxtMemo"), Qt::LeftButton);
        // reached shows the editor really opened as the active modal widget.
        EXPECT_TRUE(reached);
    }
};

TEST_F(Notes, TypingStoresTheNoteOfTheSelectedItem) {
    ui::FrmMain& window = start();
    // With no row selected, the note is stored under P0_Memo. Selecting row 1 later stores under
    // P2_Memo, one past the row.
    QTest::keyClicks(control<ui::MemoBox>(window, "TxtMemo"), QStringLiteral("a/b"));
    EXPECT_EQ(runValue(QStringLiteral("P0_Memo")), QStringLiteral("a/b"));

    addRow(window, QStringLiteral("(文件)合同.doc"));
    addRow(window, QStringLiteral("(文件)发票.doc"));
    control<QListWidget>(window, "List_LST")->setCurrentRow(1);
    control<ui::MemoBox>(window, "TxtMemo")->setText(QStringLiteral("已付"));
    EXPECT_EQ(runValue(QStringLiteral("P2_Memo")), QStringLiteral("已付"));
}

TEST_F(Notes, EditorShowsSlashesAsLineBreaksAndGivesThemBack) {
    ui::FrmMain& window = start();
    // Each slash in the note becomes a line break in the editor.
    control<ui::MemoBox>(window, "TxtMemo")->setText(QStringLiteral("第一行/第二行"));
    withEditor(window, [](ui::FrmMemo& editor) {
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("备注信息添加"));
        EXPECT_EQ(editor.txtMemo->toPlainText(), QStringLiteral("第一行\n第二行"));
        // The trailing line break comes back as a trailing slash.
        editor.txtMemo->setPlainText(QStringLiteral("海边\n夏天/2012\n"));
        editor.Command1->click();
    });
    EXPECT_EQ(control<ui::MemoBox>(window, "TxtMemo")->text(), QStringLiteral("海边/夏天/2012/"));
    EXPECT_EQ(runValue(QStringLiteral("P0_Memo")), QStringLiteral("海边/夏天/2012/"));

    withEditor(window, [](ui::FrmMemo& editor) {
        EXPECT_EQ(editor.txtMemo->toPlainText(), QStringLiteral("海边\n夏天\n2012\n"));
        editor.txtMemo->setPlainText(QStringLiteral("改了"));
        // Command2 leaves the note as it was.
        editor.Command2->click();
    });
    EXPECT_EQ(control<ui::MemoBox>(window, "TxtMemo")->text(), QStringLiteral("海边/夏天/2012/"));
    EXPECT_EQ(runValue(QStringLiteral("P0_Memo")), QStringLiteral("海边/夏天/2012/"));
}

TEST_F(Notes, BoxTakesNoMoreThanTheSettingsFileGivesBack) {
    ui::FrmMain& window = start();
    // 84 three-byte characters make 252 bytes, so only "ab" of "abc" fits, reaching 254.
    control<ui::MemoBox>(window, "TxtMemo")->setText(QString(84, u'汉')); // 252 bytes
    QTest::keyClicks(control<ui::MemoBox>(window, "TxtMemo"), QStringLiteral("abc"));
    EXPECT_EQ(control<ui::MemoBox>(window, "TxtMemo")->text(), QString(84, u'汉') + u"ab");
    EXPECT_EQ(runValue(QStringLiteral("P0_Memo")), control<ui::MemoBox>(window, "TxtMemo")->text());

    // A Chinese character from the input method is refused where a letter still fits.
    control<ui::MemoBox>(window, "TxtMemo")->setText(QString(84, u'汉') + u'a');
    control<ui::MemoBox>(window, "TxtMemo")->setFocus();
    QInputMethodEvent typed;
    typed.setCommitString(QStringLiteral("汉"));
    QApplication::sendEvent(control<ui::MemoBox>(window, "TxtMemo"), &typed);
    EXPECT_EQ(control<ui::MemoBox>(window, "TxtMemo")->text(), QString(84, u'汉') + u'a');
    EXPECT_EQ(runValue(QStringLiteral("P0_Memo")), control<ui::MemoBox>(window, "TxtMemo")->text());
    // Where it fits, it is taken.
    control<ui::MemoBox>(window, "TxtMemo")->setText(QString(83, u'汉'));
    QApplication::sendEvent(control<ui::MemoBox>(window, "TxtMemo"), &typed);
    EXPECT_EQ(control<ui::MemoBox>(window, "TxtMemo")->text(), QString(84, u'汉'));
}

TEST_F(Notes, EditorRefusesANoteThatCannotBeStoredWhole) {
    ui::FrmMemo editor(QString(), prompts_);
    // 42 × 3 + 1 + 43 × 3 = 256 bytes, over 254, so an exclamation mentioning 254 is shown and the
    // dialog is not accepted.
    editor.txtMemo->setPlainText(QString(42, u'汉') + u'\n' + QString(43, u'汉')); // 256 bytes with its "/"
    editor.Command1->click();
    EXPECT_NE(editor.result(), QDialog::Accepted);
    ASSERT_EQ(prompts_.messages().size(), 1u);
    EXPECT_EQ(prompts_.messages()[0].kind, Kind::Exclamation);
    EXPECT_TRUE(prompts_.messages()[0].text.contains(QStringLiteral("254")));

    // 42 × 3 × 2 + 1 = 253 bytes fits, and the line break is stored as a slash.
    editor.txtMemo->setPlainText(QString(42, u'汉') + u'\n' + QString(42, u'汉')); // 253 bytes
    editor.Command1->click();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(editor.note(), QString(42, u'汉') + u'/' + QString(42, u'汉'));
}

TEST(NoteText, LineBreaksAndSlashesTurnIntoEachOther) {
    EXPECT_EQ(ui::noteToEditorText(u"a/b//c"), QStringLiteral("a\nb\n\nc"));
    // \r\n, \n and \r each become one slash; a double slash gives an empty line.
    EXPECT_EQ(ui::editorTextToNote(u"a\r\nb\nc\rd"), QStringLiteral("a/b/c/d"));
    EXPECT_TRUE(ui::noteFitsSettings(QString(254, u'a')));
    EXPECT_FALSE(ui::noteFitsSettings(QString(255, u'a')));
    // 85 × 3 = 255 bytes, one more than fits.
    EXPECT_FALSE(ui::noteFitsSettings(QString(85, u'汉')));
}

} // namespace
} // namespace lyalbum::test
