// Keeping awake from the window: the screen while a slideshow runs or full screen shows, the
// computer while music plays and while sleep mode waits; each asked for once and released when
// its last reason ends, and released when the window goes.
#include "ui/player/PlayerFixture.h"

#include "ui/sleep/FrmShutdown.h"
#include "ui/sleep/SleepMode.h"
#include "ui/viewer/FrmQuanPin.h"

#include <QComboBox>
#include <QPushButton>

using namespace lyalbum;
using namespace lyalbum::test;

namespace {

class KeepAwake : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        startPlayer();
    }
    ui::SleepMode& sleepMode() { return controller<ui::SleepMode>(*window_); }
};

} // namespace

TEST_F(KeepAwake, TheScreenWhileASlideshowRunsOrAPhotoIsShownFullScreen) {
    add({writePhoto(QStringLiteral("a.jpg"), {40, 30}), writePhoto(QStringLiteral("b.jpg"), {40, 30})});
    select(1);
    EXPECT_FALSE(desktop_.screenKeptAwake);
    viewer().toggleSlideshow();
    EXPECT_TRUE(desktop_.screenKeptAwake);
    viewer().toggleSlideshow();
    EXPECT_FALSE(desktop_.screenKeptAwake);

    viewer().showFullScreen();
    ASSERT_TRUE(viewer().fullScreenWindow() && viewer().fullScreenWindow()->isVisible());
    EXPECT_TRUE(desktop_.screenKeptAwake);
    viewer().toggleSlideshow(); // a second reason: still one inhibitor
    viewer().leaveFullScreen();
    EXPECT_TRUE(desktop_.screenKeptAwake) << "the slideshow still runs";
    viewer().toggleSlideshow();
    EXPECT_FALSE(desktop_.screenKeptAwake);
    EXPECT_EQ(desktop_.awakeCalls,
              (QStringList{u"screen on"_qs, u"screen off"_qs, u"screen on"_qs, u"screen off"_qs}));
    EXPECT_FALSE(desktop_.computerKeptAwake);
}

TEST_F(KeepAwake, TheComputerWhileMusicPlaysAndWhileSleepModeWaits) {
    add({song(QStringLiteral("a.mp3"))});
    doubleClick(1);
    EXPECT_TRUE(desktop_.computerKeptAwake);
    playback().pause();
    EXPECT_FALSE(desktop_.computerKeptAwake);
    playback().play(0);
    EXPECT_TRUE(desktop_.computerKeptAwake);
    playback().stop();
    EXPECT_FALSE(desktop_.computerKeptAwake);

    sleepMode().labelClicked();
    ui::FrmShutdown* dialog = sleepMode().dialog();
    ASSERT_NE(dialog, nullptr);
    dialog->Combo1->setCurrentIndex(5);
    dialog->Command1->click();
    tasks::manual(dialog->closeTicker()).tick();
    ASSERT_TRUE(sleepMode().isSet());
    EXPECT_TRUE(desktop_.computerKeptAwake);
    sleepMode().cancel();
    EXPECT_FALSE(desktop_.computerKeptAwake);
    EXPECT_FALSE(desktop_.screenKeptAwake);
}

TEST_F(KeepAwake, WhatIsHeldIsReleasedWhenTheWindowGoes) {
    add({song(QStringLiteral("a.mp3"))});
    doubleClick(1);
    ASSERT_TRUE(desktop_.computerKeptAwake);
    window_.reset();
    EXPECT_FALSE(desktop_.computerKeptAwake);
}
