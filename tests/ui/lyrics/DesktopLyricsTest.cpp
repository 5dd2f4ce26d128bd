/*
 * Tests the controller that ties the floating-lyrics switch, the lyrics window and the stored
 * settings together. Each test writes any starting mode into a fresh ini file, builds the
 * controller, then calls prepareForSong, showLine, applyMode and switchFloating in the order a
 * player would, checking the window's visibility and text and the switch's face. Settings dialogs
 * are not run modally: the controller hands them to a hook that counts them and lets a test answer
 * them. Timers and hide events are read from the window itself.
 */
#include "FakePrompts.h"
#include "ManualTicker.h"
#include "support/QtPrinters.h"

#include "core/shell/SettingsFile.h"
#include "ui/lyrics/DesktopLyrics.h"
#include "ui/lyrics/FrmColor.h"

#include <QMouseEvent>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace lyalbum;
using ui::DesktopLyrics;
using ui::SwitchFace;

namespace {

// Counts Hide events on the watched object; it returns false, so every event still reaches the
// window.
class HideCounter : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::Hide ? 1 : 0;
        return false;
    }
};

// Each test gets an empty ini file in a fresh temporary directory; dir_ is declared before
// settings_ because settings_ is initialised from its path.
class DesktopLyricsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    // The last argument is the hook through which the controller shows a dialog: it counts the
    // dialog and, if a test has set answer_, lets it click and confirm or reject; with answer_
    // unset the dialog is only counted.
    std::unique_ptr<DesktopLyrics> make() {
        auto lyrics = std::make_unique<DesktopLyrics>(settings_, prompts_, tasks::manualTickers(),
                                                      ui::FrmLrc::Transparency::Translucent, nullptr,
                                                      [this](QDialog& dialog) {
                                                          ++dialogsShown_;
                                                          if (answer_)
                                                              answer_(dialog);
                                                      });
        return lyrics;
    }

    QTemporaryDir dir_;
    shell::SettingsFile settings_{dir_.filePath("LYalbum.ini")};
    test::FakePrompts prompts_;
    int dialogsShown_ = 0;
    std::function<void(QDialog&)> answer_;
};

} // namespace

TEST_F(DesktopLyricsTest, ByHandTheSwitchShowsAndHidesTheWindow) {
    auto lyrics = make();
    // An empty ini file starts in the manual mode with floating turned off.
    EXPECT_EQ(lyrics->floatingSwitch(), (SwitchFace{"+", "当前：手动禁止浮动歌词，单击可更改"}));
    // The second argument says whether the song has lyrics; with floating off the window stays
    // hidden either way.
    lyrics->prepareForSong(QStringLiteral("song.mp3"), true);
    EXPECT_FALSE(lyrics->window().isVisible());

    QSignalSpy faces(lyrics.get(), &DesktopLyrics::floatingSwitchChanged);
    lyrics->switchFloating();
    EXPECT_EQ(lyrics->floatingSwitch(), (SwitchFace{"-", "关闭浮动歌词"}));
    EXPECT_TRUE(lyrics->window().isVisible());
    // Turning floating on by hand is stored at once under DisFloat.
    EXPECT_EQ(settings_.read(u"歌词窗口", u"DisFloat"), QStringLiteral("-"));
    lyrics->showLine(QStringLiteral("a line"));
    EXPECT_EQ(lyrics->window().text(), QStringLiteral("a line"));

    // A right click on the window is the switch: it hides the window.
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&lyrics->window(), &right);
    EXPECT_EQ(lyrics->floatingSwitch().caption, QStringLiteral("+"));
    EXPECT_FALSE(lyrics->window().isVisible());
    // Two changes of face: one from switchFloating, one from the right click.
    EXPECT_EQ(faces.count(), 2);
    lyrics->showLine(QStringLiteral("unseen"));
    EXPECT_EQ(lyrics->window().text(), QStringLiteral("a line")) << "a hidden window is not fed";

    // In the manual mode the switch toggles directly and never opens a dialog.
    EXPECT_EQ(dialogsShown_, 0);
}

TEST_F(DesktopLyricsTest, InTheAutomaticModesTheSwitchOpensTheSettings) {
    // The stored code "2C" is the smart mode, shown as "∮" on the switch.
    settings_.write(u"歌词窗口", u"显示控制", u"2C");
    auto lyrics = make();
    EXPECT_EQ(lyrics->floatingSwitch().caption, QStringLiteral("∮"));
    lyrics->prepareForSong(QStringLiteral("song.mp3"), false);
    EXPECT_FALSE(lyrics->window().isVisible()) << "smart: no lyrics, no window";
    lyrics->applyMode(true);
    EXPECT_TRUE(lyrics->window().isVisible());

    // The hook picks OpB, stored as "2B" and shown as "※", then confirms the dialog.
    answer_ = [](QDialog& dialog) {
        QTest::mouseClick(dialog.findChild<QRadioButton*>("OpB"), Qt::LeftButton);
        static_cast<ui::FrmColor&>(dialog).confirm();
    };
    lyrics->switchFloating();
    EXPECT_EQ(dialogsShown_, 1);
    EXPECT_EQ(lyrics->floatingSwitch(), (SwitchFace{"※", "当前：总是不显示浮动歌词，单击可更改"}));
    // In the never-show mode, a song with lyrics still leaves the window hidden.
    lyrics->applyMode(true);
    EXPECT_FALSE(lyrics->window().isVisible());

    // The menu's settings, cancelled: the mode stays.
    answer_ = [](QDialog& dialog) { dialog.reject(); };
    lyrics->openSettings();
    EXPECT_EQ(dialogsShown_, 2);
    EXPECT_EQ(lyrics->floatingSwitch().caption, QStringLiteral("※"));
}

// Timer1 follows lyricsMissing and lyricsFound while the window is shown; Timer2 runs whenever the
// window is shown. Both stop when it is hidden.
TEST_F(DesktopLyricsTest, HelpTextsAndDotsRunOnlyWhileTheWindowIsShownAndASongHasNoLyrics) {
    auto lyrics = make();
    ui::FrmLrc& window = lyrics->window();
    lyrics->prepareForSong(QStringLiteral("song.mp3"), false);
    lyrics->lyricsMissing();
    // Hidden (the switch is off): nothing wakes for a window nobody sees.
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.Timer1().isActive());
    EXPECT_FALSE(window.Timer2().isActive());

    lyrics->switchFloating();
    ASSERT_TRUE(window.isVisible());
    EXPECT_TRUE(window.Timer1().isActive());
    EXPECT_TRUE(window.Timer2().isActive());
    lyrics->lyricsFound();
    EXPECT_FALSE(window.Timer1().isActive());
    EXPECT_TRUE(window.Timer2().isActive());
    lyrics->lyricsMissing();
    EXPECT_TRUE(window.Timer1().isActive());

    lyrics->switchFloating();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.Timer1().isActive());
    EXPECT_FALSE(window.Timer2().isActive());
    // Hiding stops the timers but keeps the wish for help texts, because no lyrics have been found
    // since.
    EXPECT_TRUE(window.helpTextsWanted());
}

// Where the desktop places windows itself, a window taken off comes back wherever the desktop
// likes: it stays on, see-through, through empty lines and song changes.
TEST_F(DesktopLyricsTest, WhereTheDesktopPlacesWindowsTheWindowIsNeverTakenOff) {
    settings_.write(u"歌词窗口", u"DisFloat", u"-");
    auto lyrics = make();
    lyrics->window().setPlacedByDesktop(true);
    lyrics->prepareForSong(QStringLiteral("song.mp3"), true);
    lyrics->showLine(QStringLiteral("a line"));
    ASSERT_TRUE(lyrics->window().isVisible());
    HideCounter hides;
    // The filter is installed only after the window is shown, so only the hides caused by the
    // calls below are counted.
    lyrics->window().installEventFilter(&hides);
    lyrics->showLine(QString());
    lyrics->applyMode(true);
    lyrics->prepareForSong(QStringLiteral("next.mp3"), true);
    lyrics->showLine(QString());
    lyrics->showLine(QStringLiteral("the next line"));
    EXPECT_EQ(hides.count, 0);
    EXPECT_TRUE(lyrics->window().isVisible());
    // The user's switch still takes it off.
    lyrics->switchFloating();
    EXPECT_FALSE(lyrics->window().isVisible());
}

// DisFloat is written before the controller is built, so it starts with floating switched on by
// hand.
TEST_F(DesktopLyricsTest, AnEmptyLineTakesTheWindowOffTheDesktopUntilThereIsTextAgain) {
    settings_.write(u"歌词窗口", u"DisFloat", u"-"); // shown by hand: even without a song
    auto lyrics = make();
    lyrics->prepareForSong(QStringLiteral("song.mp3"), true);
    lyrics->showLine(QStringLiteral("a line"));
    ASSERT_TRUE(lyrics->window().isVisible());

    // Stop: the heard line empties, then the mode applies as for a song without lyrics.
    lyrics->showLine(QString());
    // applyMode(false) takes the window off because the last line was empty, while the switch
    // keeps its "-" face.
    lyrics->applyMode(false);
    EXPECT_FALSE(lyrics->window().isVisible()) << "a window fitted to nothing stays as stray pixels";
    EXPECT_EQ(lyrics->floatingSwitch().caption, QStringLiteral("-")) << "the user's switch is kept";

    lyrics->prepareForSong(QStringLiteral("next.mp3"), false);
    EXPECT_TRUE(lyrics->window().isVisible());
    // With no lyrics, the window shows the song's file name as its text.
    EXPECT_EQ(lyrics->window().text(), QStringLiteral("next.mp3"));
    lyrics->showLine(QString()); // a gap in the lyrics: nothing to float
    EXPECT_FALSE(lyrics->window().isVisible());
    lyrics->showLine(QStringLiteral("the next line"));
    EXPECT_TRUE(lyrics->window().isVisible());
    EXPECT_EQ(lyrics->window().text(), QStringLiteral("the next line"));
}
