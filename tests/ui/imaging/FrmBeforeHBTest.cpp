/*
 * Drives the maximum-size dialog through its real widgets and checks what each way out leaves
 * behind. The fixture builds and shows the dialog once per test, with a fake prompt sink that
 * records every message box. The dialog's outcomes are read three ways: its startRequested signal
 * through a spy, its result() and visibility, and the prompts recorded. The last test calls the
 * static parser directly, without a dialog.
 */
#include "DigitBoxCases.h"
#include "FakePrompts.h"

#include "ui/common/Fonts.h"
#include "ui/imaging/FrmBeforeHB.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <optional>

using namespace lyalbum;
using lyalbum::test::FakePrompts;
using lyalbum::ui::FrmBeforeHB;

namespace {

// Every test gets a freshly shown dialog; SetUp waits until the window is exposed so focus, caret
// and geometry checks see a laid-out, focused window.
class FrmBeforeHBTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs before the dialog is built, so the dialog is created with the substitutions already
        // in place.
        ui::installFontSubstitutions();
        dialog = std::make_unique<FrmBeforeHB>(prompts);
        dialog->showModally();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }

    // The one entry box of the dialog, where the maximum size is typed.
    QLineEdit& box() { return *dialog->TxtSX_max; }

    // Puts text in the box as a paste would: past the key filter.
    void paste(const QString& text) { box().setText(text); }

    // The single prompt expected for every refused maximum: an exclamation with this message and
    // an empty third field.
    const FakePrompts::Entry kRefused{FakePrompts::Kind::Exclamation,
                                      QStringLiteral("最大尺寸必须是大于0的数字"), QString()};

    // Declared before dialog, so it is constructed first and destroyed last; the dialog is built
    // from it.
    FakePrompts prompts;
    std::unique_ptr<FrmBeforeHB> dialog;
};

} // namespace

TEST_F(FrmBeforeHBTest, ShowsItsTextsOnAFixedDialog) {
    // Twips divide by 15 to give pixels here: 4680 / 15 = 312 and 2175 / 15 = 145.
    EXPECT_EQ(dialog->size(), QSize(312, 145)); // 4680 × 2175 twips
    // Equal minimum and maximum sizes mean the user cannot resize the dialog.
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("照片尺寸批量更改"));
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(dialog->Label5->text(), QStringLiteral("★宽与高最大尺寸不超过                像素"));
    EXPECT_EQ(dialog->Label1->text(),
              QStringLiteral("注：仅对打勾的文件有效，调整前的尺寸如小于上述数值，则保留原来的尺寸。"));
    EXPECT_EQ(dialog->Label2->text(), QStringLiteral("此操作对原照片没有任何影响。"));
    EXPECT_EQ(dialog->Command1->text(), QStringLiteral("确定(&C)"));
    EXPECT_EQ(dialog->Command2->text(), QStringLiteral("取消(&Q)"));
    EXPECT_EQ(box().text(), QStringLiteral("500"));
    // The box has its own accessible name, built from the prompt's words, because the label beside
    // it carries a blank where the box sits.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&box())->text(QAccessible::Name),
              QStringLiteral("宽与高最大尺寸不超过（像素）"));
    EXPECT_EQ(box().alignment() & Qt::AlignHCenter, Qt::AlignHCenter);

    // The box sits inside the blank of the prompt's line, clear of its words.
    const QFontMetrics metrics(dialog->Label5->font());
    // Left edge of the blank is the label's left plus the width of the words before it; the unit's
    // left is the label's right edge minus the width of the unit word.
    const int blankLeft =
        dialog->Label5->x() + metrics.horizontalAdvance(QStringLiteral("★宽与高最大尺寸不超过"));
    const int unitLeft =
        dialog->Label5->x() + dialog->Label5->width() - metrics.horizontalAdvance(QStringLiteral("像素"));
    EXPECT_GE(box().x(), blankLeft);
    EXPECT_LE(box().geometry().right(), unitLeft);
    // Everything inside the dialog, nothing on top of anything else.
    const QList<QWidget*> controls{dialog->Label5, dialog->Label1, dialog->Label2, dialog->Command1,
                                   dialog->Command2};
    // The box is left out of this list on purpose: it overlaps Label5 by design. Each pair is
    // checked in both directions.
    for (QWidget* control : controls) {
        EXPECT_TRUE(dialog->rect().contains(control->geometry())) << control->objectName().toStdString();
        for (QWidget* other : controls) {
            if (other != control) {
                EXPECT_FALSE(control->geometry().intersects(other->geometry()));
            }
        }
    }

    // Shown, the box has the focus with the caret after its last character.
    EXPECT_TRUE(box().hasFocus());
    // Caret position 3 is the length of the default text "500".
    EXPECT_EQ(box().cursorPosition(), 3);
}

// Each case starts from "500" with the caret at the end and nothing selected (end(false)), then
// replays its keys and compares the text left in the box.
TEST_F(FrmBeforeHBTest, TakesOnlyDigitsFromTheKeyboardAndKeepsTheEditingKeys) {
    for (const test::DigitBoxCase& c : test::digitBoxCases()) {
        SCOPED_TRACE(c.what);
        box().setText(QStringLiteral("500"));
        box().setFocus();
        box().end(false);
        c.keys(box());
        EXPECT_EQ(box().text(), QString::fromUtf8(c.expected));
    }
}

// The typed "0" lands after "500", so both signal arguments carry 5000: the number and its text.
TEST_F(FrmBeforeHBTest, EnterStartsWithTheNumberTyped) {
    QSignalSpy started(dialog.get(), &FrmBeforeHB::startRequested);
    QTest::keyClicks(&box(), "0");
    QTest::keyClick(&box(), Qt::Key_Return);

    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0][0].toInt(), 5000);
    EXPECT_EQ(started[0][1].toString(), QStringLiteral("5000"));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // An accepted maximum raises no prompt at all.
    EXPECT_TRUE(prompts.entries().empty());
    // Hidden, not closed: the text stays for the next time.
    EXPECT_EQ(box().text(), QStringLiteral("5000"));
}

TEST_F(FrmBeforeHBTest, StartRemovesSpacesFromAPastedText) {
    QSignalSpy started(dialog.get(), &FrmBeforeHB::startRequested);
    paste(QStringLiteral(" 1 2\u30000 "));
    QTest::mouseClick(dialog->Command1, Qt::LeftButton);

    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0][0].toInt(), 120);
    EXPECT_EQ(started[0][1].toString(), QStringLiteral("120"));
    EXPECT_EQ(box().text(), QStringLiteral("120"));
    EXPECT_FALSE(dialog->isVisible());
}

// Covers empty, all zeros, spaces only (empty once spaces go), letters, a sign and a decimal
// point. The prompts are cleared each round so each attempt must give exactly one prompt; the spy
// is not cleared, so 0 means no attempt ever started.
TEST_F(FrmBeforeHBTest, RefusesAMaximumThatIsNoNumberAboveZero) {
    QSignalSpy started(dialog.get(), &FrmBeforeHB::startRequested);
    for (const char* text : {"", "0", "000", "   ", "12a", "-5", "1.5"}) {
        SCOPED_TRACE(text);
        prompts.clear();
        paste(QString::fromUtf8(text));
        QTest::mouseClick(dialog->Command1, Qt::LeftButton);

        EXPECT_EQ(prompts.entries(), std::vector<FakePrompts::Entry>{kRefused});
        EXPECT_EQ(started.size(), 0);
        EXPECT_TRUE(dialog->isVisible()); // the user corrects the number in the same dialog
        EXPECT_TRUE(box().hasFocus());
    }
    // Enter is refused the same way.
    prompts.clear();
    box().clear();
    // Key_Enter is the keypad key, unlike the Key_Return used in the accepting test, so both keys
    // are covered.
    QTest::keyClick(&box(), Qt::Key_Enter);
    EXPECT_EQ(prompts.entries(), std::vector<FakePrompts::Entry>{kRefused});
    EXPECT_EQ(started.size(), 0);
}

// Cancel hides the dialog with a Rejected result, emits nothing and shows no prompt.
TEST_F(FrmBeforeHBTest, CancelClosesWithoutStarting) {
    QSignalSpy started(dialog.get(), &FrmBeforeHB::startRequested);
    QTest::mouseClick(dialog->Command2, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(started.size(), 0);
    EXPECT_TRUE(prompts.entries().empty());
}

// Parses digits only: leading zeros are dropped, values past int's range clamp to its maximum, and
// empty text, all zeros, signs, inner spaces and full-width digits give no value.
TEST(FrmBeforeHBParse, DigitsAboveZeroOnly) {
    const struct {
        const char* text;
        std::optional<int> expected;
    } cases[] = {
        {"500", 500},
        {"1", 1},
        {"0500", 500},
        {"2147483647", std::numeric_limits<int>::max()},
        {"99999999999999999999", std::numeric_limits<int>::max()}, // no photo is that large: keep every size
        {"", std::nullopt},
        {"0", std::nullopt},
        {"00", std::nullopt},
        {"5 0", std::nullopt}, // spaces are removed before, not here
        {"+5", std::nullopt},
        {"-5", std::nullopt},
        {"５", std::nullopt}, // a full-width digit is not typed by the box either
    };
    for (const auto& c : cases)
        EXPECT_EQ(FrmBeforeHB::parseMaximum(QString::fromUtf8(c.text)), c.expected) << c.text;
}
