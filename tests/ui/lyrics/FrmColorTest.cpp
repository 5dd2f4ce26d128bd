/*
 * Tests the lyrics colour and size dialog against a real lyrics window and an ini file in a fresh
 * temporary directory. Sizes and colours are applied to the window as soon as they are picked,
 * while mode choices wait for confirm. Colour choices are answered by queueing a result in the
 * fake prompts before clicking a colour box. Confirming stores the mode code and colours and
 * reports the switch face; cancelling puts the window's colours and size back. The last test
 * checks the free functions that map switch captions to when the window shows.
 */
#include "FakePrompts.h"
#include "ManualTicker.h"
#include "support/QtPrinters.h"

#include "core/shell/SettingsFile.h"
#include "ui/common/ClickableLabel.h"
#include "ui/lyrics/FrmColor.h"
#include "ui/lyrics/FrmLrc.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace lyalbum;
using ui::FrmColor;
using ui::FrmLrc;

namespace {

class FrmColorTest : public ::testing::Test {
protected:
    // The window is given a line of lyrics first, so there is text whose font and colour can
    // change.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        lyrics_ =
            std::make_unique<FrmLrc>(settings_, tasks::manualTickers(), FrmLrc::Transparency::Translucent);
        lyrics_->showLine(QStringLiteral("歌词"));
    }
    std::unique_ptr<FrmColor> open() { return std::make_unique<FrmColor>(*lyrics_, settings_, prompts_); }
    // Uses EXPECT_NE rather than ASSERT_NE because gtest's fatal assertions can only be used in
    // functions returning void.
    template <class W> static W* control(FrmColor& dialog, const char* name) {
        W* widget = dialog.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // setCurrentIndex alone does not emit activated, which Qt emits only for user choices, so the
    // signal is emitted by hand to act like one.
    static void pickSize(FrmColor& dialog, int index) {
        QComboBox* sizes = control<QComboBox>(dialog, "Combo1");
        sizes->setCurrentIndex(index);
        Q_EMIT sizes->activated(index);
    }
    QString read(const char16_t* key) const { return settings_.read(u"歌词窗口", key); }
    // Height of the window beyond its lyrics label; this part follows the size index.
    int extraHeight() const { return lyrics_->height() - lyrics_->findChild<QLabel*>("lblLrc")->height(); }

    QTemporaryDir dir_;
    shell::SettingsFile settings_{dir_.filePath("LYalbum.ini")};
    test::FakePrompts prompts_;
    std::unique_ptr<FrmLrc> lyrics_;
};

} // namespace

TEST_F(FrmColorTest, OpensWithTheDesignSettings) {
    auto dialog = open();
    // The default index is 12 of 20 entries (0 to 19), which gives 18 points on the window.
    EXPECT_EQ(control<QComboBox>(*dialog, "Combo1")->currentText(), QStringLiteral("13号"));
    EXPECT_EQ(control<QComboBox>(*dialog, "Combo1")->count(), 20);
    EXPECT_EQ(lyrics_->findChild<QLabel*>("lblLrc")->font().pointSize(), 18);
    EXPECT_TRUE(control<QRadioButton>(*dialog, "Op1")->isChecked());
    EXPECT_TRUE(control<QWidget>(*dialog, "Pic2")->isHidden());
    EXPECT_EQ(control<QLabel>(*dialog, "lblA")->text(), QStringLiteral("歌词颜色1(RGB(255,0,0))"));
    EXPECT_EQ(control<QLabel>(*dialog, "lblB")->text(), QStringLiteral("歌词颜色2(RGB(255,0,255))"));
    EXPECT_EQ(control<QLabel>(*dialog, "lblC")->text(), QStringLiteral("岚影mp3播放器"));
    // A screen reader names every control that takes a click or the focus.
    for (QWidget* widget : dialog->findChildren<QWidget*>()) {
        const bool acts = widget->focusPolicy() != Qt::NoFocus || qobject_cast<ui::ClickableLabel*>(widget);
        if (acts && widget->isVisibleTo(dialog.get())) {
            EXPECT_FALSE(QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name).isEmpty())
                << widget->objectName().toStdString();
        }
    }
    // A list box is labelled by a relation to its label (its name on Linux is its current entry).
    const auto labels = QAccessible::queryAccessibleInterface(control<QComboBox>(*dialog, "Combo1"))
                            ->relations(QAccessible::Label);
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const auto& relation) {
        return relation.first->text(QAccessible::Name) == QStringLiteral("歌词大小(字号)");
    }));
    // Setting LYALBUM_GRAB_DIR saves a picture of the dialog for a look by eye.
    if (!qEnvironmentVariableIsEmpty("LYALBUM_GRAB_DIR"))
        dialog->grab().save(qEnvironmentVariable("LYALBUM_GRAB_DIR") + "/frmcolor.png");
}

TEST_F(FrmColorTest, SizesApplyAtOnceAndAreStored) {
    auto dialog = open();
    struct Case {
        int index;
        int points;
        int extraPixels; // (20 − index) × 15 twips
    };
    // The extra height is worked from (20 − index) × 15 twips at 15 twips per pixel: index 0 gives
    // 300 twips, or 20 pixels; index 19 gives 15, or 1; index 12 gives 120, or 8.
    for (const Case& c : {Case{0, 30, 20}, Case{19, 11, 1}, Case{12, 18, 8}}) {
        pickSize(*dialog, c.index);
        EXPECT_EQ(lyrics_->findChild<QLabel*>("lblLrc")->font().pointSize(), c.points) << c.index;
        EXPECT_EQ(control<QLabel>(*dialog, "lblC")->font().pointSize(), c.points) << c.index;
        EXPECT_EQ(extraHeight(), c.extraPixels) << c.index;
        // The index is stored the moment it is picked, not on confirm.
        EXPECT_EQ(read(u"fontSize"), QString::number(c.index));
    }
}

TEST_F(FrmColorTest, CancelRestoresColoursAndSizeAndStoresNoColour) {
    auto dialog = open();
    const QString storedColour = read(u"Color1");
    // Queues the colour the next colour dialog returns; the click on PicA opens that dialog.
    prompts_.chooseColorNext(QColor(0, 128, 0));
    QTest::mouseClick(control<QWidget>(*dialog, "PicA"), Qt::LeftButton);
    EXPECT_EQ(lyrics_->colour1(), QColor(0, 128, 0)) << "shown on the desktop at once";
    EXPECT_EQ(control<QLabel>(*dialog, "lblA")->text(), QStringLiteral("歌词颜色1(RGB(0,128,0))"));
    EXPECT_EQ(control<QLabel>(*dialog, "lblC")->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    // An invalid QColor stands for a cancelled colour dialog.
    prompts_.chooseColorNext(QColor()); // cancelled in the colour dialog: nothing changes
    QTest::mouseClick(control<QWidget>(*dialog, "PicB"), Qt::LeftButton);
    EXPECT_EQ(lyrics_->colour2(), QColor(255, 0, 255));
    pickSize(*dialog, 3);

    QTest::mouseClick(control<QPushButton>(*dialog, "Command2"), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(lyrics_->colour1(), QColor(255, 0, 0));
    EXPECT_EQ(lyrics_->sizeIndex(), 12);
    // The size was stored when picked, so cancelling writes the old index "12" back.
    EXPECT_EQ(read(u"fontSize"), QStringLiteral("12"));
    // Colours are stored only on confirm, so cancelling leaves the stored colour untouched.
    EXPECT_EQ(read(u"Color1"), storedColour);
    EXPECT_FALSE(dialog->confirmedSwitch());
}

TEST_F(FrmColorTest, ModesChangeNothingUntilConfirmed) {
    // The manual switch is stored as on, so confirming the manual mode reports the "-" face.
    settings_.write(u"歌词窗口", u"DisFloat", u"-");
    auto dialog = open();
    QTest::mouseClick(control<QRadioButton>(*dialog, "Op2"), Qt::LeftButton);
    // Choosing Op2 shows Pic2 with OpA preselected and hides lbl2; going back to Op1 hides Pic2
    // again.
    EXPECT_FALSE(control<QWidget>(*dialog, "Pic2")->isHidden());
    EXPECT_TRUE(control<QRadioButton>(*dialog, "OpA")->isChecked());
    EXPECT_TRUE(control<QLabel>(*dialog, "lbl2")->isHidden());
    QTest::mouseClick(control<QRadioButton>(*dialog, "Op1"), Qt::LeftButton);
    EXPECT_TRUE(control<QWidget>(*dialog, "Pic2")->isHidden());
    EXPECT_EQ(read(u"显示控制"), QString());

    QSignalSpy faces(dialog.get(), &FrmColor::floatingSwitchChanged);
    QTest::mouseClick(control<QPushButton>(*dialog, "Command1"), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // "1" is the code for the manual mode. Each colour is stored as R + G × 256 + B × 65536: red
    // (255,0,0) gives 255 and (255,0,255) gives 255 + 255 × 65536 = 16711935.
    EXPECT_EQ(read(u"显示控制"), QStringLiteral("1"));
    EXPECT_EQ(read(u"Color1"), QStringLiteral("255"));
    EXPECT_EQ(read(u"Color2"), QStringLiteral("16711935"));
    const ui::SwitchFace manualOn{QStringLiteral("-"), QStringLiteral("当前：手动显示浮动歌词，单击可更改")};
    EXPECT_EQ(dialog->confirmedSwitch(), manualOn);
    EXPECT_EQ(faces.count(), 1);
}

TEST_F(FrmColorTest, ConfirmingAnAutomaticModeSetsTheSwitch) {
    struct Case {
        const char* option;
        const char* code;
        ui::SwitchFace face;
    };
    const Case cases[] = {
        {"OpA", "2A", {"√", "当前：总是显示浮动歌词，单击可更改"}},
        {"OpB", "2B", {"※", "当前：总是不显示浮动歌词，单击可更改"}},
        {"OpC", "2C", {"∮", "当前：智能显示浮动歌词，单击可更改"}},
    };
    // Each case uses a fresh dialog and then opens a second one to check that the stored code
    // selects the same option.
    for (const Case& c : cases) {
        auto dialog = open();
        QTest::mouseClick(control<QRadioButton>(*dialog, "Op2"), Qt::LeftButton);
        QTest::mouseClick(control<QRadioButton>(*dialog, c.option), Qt::LeftButton);
        dialog->confirm();
        EXPECT_EQ(read(u"显示控制"), QString::fromLatin1(c.code));
        EXPECT_EQ(dialog->confirmedSwitch(), c.face);
        // Opened again, the stored mode is selected.
        auto again = open();
        EXPECT_TRUE(control<QRadioButton>(*again, c.option)->isChecked()) << c.code;
    }
}

TEST(FloatingMode, WhenTheWindowShowsAndTheManualSwitch) {
    struct Case {
        const char* caption;
        bool withLyrics;
        bool withoutLyrics;
        bool automatic;
    };
    // floatingLyricsShown takes a caption and whether the song has lyrics: "√" always shows, "※"
    // never, "∮" only with lyrics, and the manual "-" and "+" ignore lyrics.
    for (const Case& c :
         {Case{"√", true, true, true}, Case{"※", false, false, true}, Case{"∮", true, false, true},
          Case{"-", true, true, false}, Case{"+", false, false, false}}) {
        const QString caption = QString::fromUtf8(c.caption);
        EXPECT_EQ(ui::floatingLyricsShown(caption, true), c.withLyrics) << c.caption;
        EXPECT_EQ(ui::floatingLyricsShown(caption, false), c.withoutLyrics) << c.caption;
        EXPECT_EQ(ui::isAutomaticFloatingMode(caption), c.automatic) << c.caption;
    }
    QTemporaryDir dir;
    shell::SettingsFile settings(dir.filePath("LYalbum.ini"));
    // An empty ini file gives the manual-off face "+"; toggling flips the caption, writes DisFloat
    // and returns the face with the opposite action's tooltip.
    EXPECT_EQ(ui::floatingSwitchFace(settings).caption, QStringLiteral("+"));
    const ui::SwitchFace on = ui::toggleManualFloating(u"+", settings);
    EXPECT_EQ(on, (ui::SwitchFace{"-", "关闭浮动歌词"}));
    EXPECT_EQ(settings.read(u"歌词窗口", u"DisFloat"), QStringLiteral("-"));
    EXPECT_EQ(ui::toggleManualFloating(u"-", settings), (ui::SwitchFace{"+", "显示浮动歌词"}));
}
