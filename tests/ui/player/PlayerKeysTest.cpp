// The player's keys in the main window: the keyboard's media and volume keys and the Ctrl+arrow
// shortcuts run the panel's commands; the notes box keeps Ctrl+← and Ctrl+→ for moving by words.
#include "PlayerFixture.h"

#include "ui/common/NotesBox.h"
#include "ui/player/PlayerKeys.h"

#include <QAccessible>
#include <QLineEdit>

using namespace lyalbum;
using namespace lyalbum::test;

namespace {

// Each test starts with three songs added, a.mp3 playing at row 1, the window active and the focus
// on the list, so the row and transport checks below count from that state.
class PlayerKeys : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        startPlayer();
        // Keys go to QApplication::focusWidget(), which stays empty until the window is active, so
        // the wait must pass before any press.
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        add({song(QStringLiteral("a.mp3")), song(QStringLiteral("b.mp3")), song(QStringLiteral("c.mp3"))});
        doubleClick(1);
        ASSERT_EQ(state().transport(), player::Transport::Playing);
        // The list holds the focus so key presses reach the window's shortcuts and not the notes
        // box.
        control<QListWidget>(*window_, "List_LST")->setFocus();
    }
    // As the keyboard sends it: media keys carry no text.
    void press(QKeyCombination key) {
        // A Click sends the press and then the release to whichever widget holds the focus, so
        // each test's choice of focus decides who sees the key.
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), key.key(), QString(),
                            key.keyboardModifiers());
    }
};

} // namespace

TEST_F(PlayerKeys, MediaKeysRunTheTransport) {
    press(Qt::Key_MediaPause);
    EXPECT_EQ(state().transport(), player::Transport::Paused);
    // The second pause finds the player already paused and does not pause it again, so the fake
    // counts one pause.
    press(Qt::Key_MediaPause); // paused already
    EXPECT_EQ(songPlayer_.pauses, 1);
    // XF86AudioPlay, the keyboard's one play/pause key, and the toggle key both pause and resume.
    for (const Qt::Key key : {Qt::Key_MediaPlay, Qt::Key_MediaTogglePlayPause}) {
        SCOPED_TRACE(key);
        // Each key flips the transport, and the panel's tooltip text changes with it, so one loop
        // checks both directions for both keys.
        press(key);
        EXPECT_EQ(state().transport(), player::Transport::Playing);
        EXPECT_EQ(panel().transportState(), u"暂停");
        press(key);
        EXPECT_EQ(state().transport(), player::Transport::Paused);
        EXPECT_EQ(panel().transportState(), u"继续播放");
    }
    // The loop ends paused; Play resumes here so that the track steps below start from a playing
    // song.
    press(Qt::Key_MediaPlay);
    EXPECT_EQ(state().transport(), player::Transport::Playing);

    // The steps go 1 → 2 by the media key, 2 → 3 by Ctrl+Right, 3 → 2 and 2 → 1 by their
    // counterparts; the last file played shows the moves really started songs.
    press(Qt::Key_MediaNext);
    EXPECT_EQ(state().row(), 2);
    press(Qt::ControlModifier | Qt::Key_Right);
    EXPECT_EQ(state().row(), 3);
    press(Qt::Key_MediaPrevious);
    EXPECT_EQ(state().row(), 2);
    press(Qt::ControlModifier | Qt::Key_Left);
    EXPECT_EQ(state().row(), 1);
    EXPECT_EQ(lastPlayed(), folder() + u"a.mp3");

    // Stop also clears the window's own musicPlaying flag, not only the transport.
    press(Qt::Key_MediaStop);
    EXPECT_EQ(state().transport(), player::Transport::Stopped);
    EXPECT_FALSE(window_->musicPlaying());
}

TEST_F(PlayerKeys, PlayAfterStopPlaysASongWhileAPhotoIsSelected) {
    add({writePhoto(QStringLiteral("p.jpg"), {16, 16})});
    // b.mp3 plays and is stopped; the photo at row 4 is then selected, and playedFiles is emptied
    // so lastPlayed reflects only the Play key.
    doubleClick(2);
    press(Qt::Key_MediaStop);
    select(4);
    control<QListWidget>(*window_, "List_LST")->setFocus();
    songPlayer_.playedFiles.clear();
    press(Qt::Key_MediaPlay);
    EXPECT_EQ(state().transport(), player::Transport::Playing);
    // With a photo selected, Play goes back to the song that played last rather than to the
    // selection.
    EXPECT_EQ(lastPlayed(), folder() + u"b.mp3") << "the song that played last";

    // The song left the list: the first one.
    press(Qt::Key_MediaStop);
    // Once b.mp3 has gone from the list and the photo sits at row 3, the toggle key falls back to
    // the list's first song, a.mp3.
    controller<ui::WorksetView>(*window_).removeItem(1);
    select(3);
    control<QListWidget>(*window_, "List_LST")->setFocus();
    press(Qt::Key_MediaTogglePlayPause);
    EXPECT_EQ(state().transport(), player::Transport::Playing);
    EXPECT_EQ(lastPlayed(), folder() + u"a.mp3");
}

TEST_F(PlayerKeys, VolumeKeysMoveTheThumbAndTheStoredVolume) {
    // A known start of 50 lets each expectation count whole kVolumeStep steps from it.
    playback().chooseVolume(50);
    press(Qt::Key_VolumeUp);
    EXPECT_EQ(songPlayer_.volume(), 50 + ui::PlayerKeys::kVolumeStep);
    press(Qt::ControlModifier | Qt::Key_Up);
    EXPECT_EQ(songPlayer_.volume(), 50 + 2 * ui::PlayerKeys::kVolumeStep);
    // The new volume reaches the panel's tooltip and the settings file as well as the player.
    EXPECT_EQ(panel().volumeToolTip(), QString::number(50 + 2 * ui::PlayerKeys::kVolumeStep));
    EXPECT_EQ(settings().read(u"音乐播放", u"音量"), QString::number(50 + 2 * ui::PlayerKeys::kVolumeStep));
    press(Qt::Key_VolumeDown);
    // One step down by each key brings the volume back to 50.
    press(Qt::ControlModifier | Qt::Key_Down);
    EXPECT_EQ(songPlayer_.volume(), 50);
    playback().chooseVolume(98);
    // From 98, one step up is capped at 100.
    press(Qt::Key_VolumeUp);
    EXPECT_EQ(songPlayer_.volume(), 100); // no further than full
}

TEST_F(PlayerKeys, TheNotesBoxKeepsCtrlArrowsForItsWords) {
    auto* notes = control<QLineEdit>(*window_, "TxtMemo");
    // The box is enabled and made writable so that it can take the focus and handle the keys
    // itself.
    notes->setEnabled(true);
    notes->setReadOnly(false);
    notes->setText(QStringLiteral("one two three"));
    notes->setFocus();
    notes->setCursorPosition(0);
    ASSERT_EQ(QApplication::focusWidget(), notes);
    // Ctrl+Right moves the cursor past the first word while the song stays at row 1.
    press(Qt::ControlModifier | Qt::Key_Right);
    EXPECT_EQ(state().row(), 1) << "no song change while typing";
    EXPECT_GT(notes->cursorPosition(), 0);
}

// Space plays and pauses from the window (the list keeps it for ticking rows, the notes box for
// typing).
TEST_F(PlayerKeys, SpaceInTheWindowPlaysAndPausesAndTicksInTheList) {
    auto* picture = control<QWidget>(*window_, "PicShowMe");
    // The key goes straight to the picture widget, and each Space flips the transport.
    QTest::keyClick(picture, Qt::Key_Space);
    EXPECT_EQ(state().transport(), player::Transport::Paused);
    QTest::keyClick(picture, Qt::Key_Space);
    EXPECT_EQ(state().transport(), player::Transport::Playing);

    auto* list = control<QListWidget>(*window_, "List_LST");
    list->setFocus();
    list->setCurrentRow(1);
    const bool ticked = list->item(1)->checkState() == Qt::Checked;
    // In the list, Space flips the current item's tick and leaves the transport playing.
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(list->item(1)->checkState() == Qt::Checked, !ticked);
    EXPECT_EQ(state().transport(), player::Transport::Playing);
}

// Progress and volume are sliders to a screen reader: their value and range read, and set.
TEST_F(PlayerKeys, ScreenReadersReadAndSetProgressAndVolumeAsSliders) {
    timer2().tick(); // the times are drawn
    const struct {
        const char* name;
        qint64 maximum;
    } sliders[] = {{"LblProgress", songPlayer_.songLengthMs / 1000}, {"lblVol", 100}};
    for (const auto& s : sliders) {
        SCOPED_TRACE(s.name);
        QAccessibleInterface* reader =
            QAccessible::queryAccessibleInterface(control<QLabel>(panel(), s.name));
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->role(), QAccessible::Slider);
        EXPECT_FALSE(reader->text(QAccessible::Name).isEmpty());
        ASSERT_NE(reader->valueInterface(), nullptr);
        EXPECT_EQ(reader->valueInterface()->minimumValue().toInt(), 0);
        EXPECT_EQ(reader->valueInterface()->maximumValue().toLongLong(), s.maximum);
    }
    // A value of 100 seconds becomes a seek to 100'000 ms.
    QAccessible::queryAccessibleInterface(control<QLabel>(panel(), "LblProgress"))
        ->valueInterface()
        ->setCurrentValue(100);
    ASSERT_FALSE(songPlayer_.seeks.empty());
    EXPECT_EQ(songPlayer_.seeks.back(), 100'000);

    QAccessibleInterface* volume = QAccessible::queryAccessibleInterface(control<QLabel>(panel(), "lblVol"));
    // Setting 40 through the reader changes the player's volume and comes back as both the current
    // value and the Value text.
    volume->valueInterface()->setCurrentValue(40);
    EXPECT_EQ(songPlayer_.volume(), 40);
    EXPECT_EQ(volume->valueInterface()->currentValue().toInt(), 40);
    EXPECT_EQ(volume->text(QAccessible::Value), u"40");
}

// With the keyboard's focus the thumbs move by the arrows (5 s, a volume step), ten steps by Page
// Up/Down, to the ends by Home and End; the ring shows where the focus is.
TEST_F(PlayerKeys, TheThumbsMoveByKeyboard) {
    timer2().tick();
    auto* progress = control<QLabel>(panel(), "LblProgress");
    progress->setFocus();
    // The focus arrives through the event loop, so the test waits up to 2 s for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress->hasFocus(); }, 2000));
    QTest::keyClick(progress, Qt::Key_Right);
    ASSERT_FALSE(songPlayer_.seeks.empty());
    // Right steps 5 s from 0 and then from 5'000, so the seeks read 5'000 and 10'000.
    EXPECT_EQ(songPlayer_.seeks.back(), 5'000);
    QTest::keyClick(progress, Qt::Key_Right);
    EXPECT_EQ(songPlayer_.seeks.back(), 10'000) << "from where the first step went";
    QTest::keyClick(progress, Qt::Key_End);
    // End seeks to the length cut to whole seconds: for example, 183'500 ms gives 183'000.
    EXPECT_EQ(songPlayer_.seeks.back(), songPlayer_.songLengthMs / 1000 * 1000);
    QTest::keyClick(progress, Qt::Key_Home);
    EXPECT_EQ(songPlayer_.seeks.back(), 0);

    auto* volume = control<QLabel>(panel(), "lblVol");
    volume->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return volume->hasFocus(); }, 2000));
    const int before = songPlayer_.volume();
    QTest::keyClick(volume, Qt::Key_Down);
    // Down lowers the volume by one step and PageDown by ten more, 11 steps below the start in
    // all; End then goes to 100.
    EXPECT_EQ(songPlayer_.volume(), before - ui::PlayerKeys::kVolumeStep);
    QTest::keyClick(volume, Qt::Key_PageDown);
    EXPECT_EQ(songPlayer_.volume(), before - 11 * ui::PlayerKeys::kVolumeStep);
    QTest::keyClick(volume, Qt::Key_End);
    EXPECT_EQ(songPlayer_.volume(), 100);
}
