// Sleep mode from the player panel's lblSleep: the dialog, the volume going down to 15 with the
// thumb, the label's "√", and cancelling from the label bringing the volume back. The timing and
// the shutdown itself are sleep mode's own tests (tests/ui/sleep).
#include "PlayerFixture.h"

#include "core/player/Playlist.h"
#include "core/player/VolumeSetting.h"
#include "ui/sleep/FrmShutdown.h"
#include "ui/sleep/SleepMode.h"

#include <QFileInfo>

#include <QComboBox>
#include <QPushButton>

using namespace lyalbum;
using namespace lyalbum::test;

TEST_F(PlayerTest, LblSleepSetsAndCancelsSleepModeWithThePlayersVolume) {
    settings().write(u"音乐播放", u"音量", u"60");
    startPlayer();
    QLabel* lblSleep = label("lblSleep");
    EXPECT_EQ(lblSleep->toolTip(), u"进入临睡音乐状态...");
    EXPECT_EQ(lblSleep->cursor().shape(), Qt::PointingHandCursor);

    click(lblSleep);
    auto* dialog = window_->findChild<ui::FrmShutdown*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    dialog->Combo1->setCurrentIndex(16);
    dialog->Command1->click();

    EXPECT_EQ(lblSleep->text(), u"√");
    EXPECT_TRUE(lblSleep->toolTip().startsWith(u"取消已设置的临睡状态"));
    EXPECT_EQ(songPlayer_.volume(), 15);
    EXPECT_EQ(panel().volumeToolTip(), u"15");
    // The next start plays at the volume chosen by the user, not at sleep mode's.
    EXPECT_EQ(player::storedVolume(settings()), 60);
    EXPECT_EQ(settings().read(u"系统设置", u"睡前音量"), u"60");
    // Nothing in the list: no playlist is written, the time is watched all the same.
    EXPECT_FALSE(QFileInfo::exists(player::oneKeyPlaylistPath(context_->folders().settings())));
    EXPECT_TRUE(window_->findChild<ui::SleepMode*>()->shutdownTicker().isActive());

    click(lblSleep);
    EXPECT_EQ(lblSleep->text(), QString());
    EXPECT_EQ(lblSleep->toolTip(), u"进入临睡状态...");
    EXPECT_EQ(songPlayer_.volume(), 60);
    EXPECT_EQ(panel().volumeToolTip(), u"60");
}
