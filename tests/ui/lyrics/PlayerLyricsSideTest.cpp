// The lyrics' side of a playing song, on its own: the events of the player reach it as slots.
#include "LyricsFixture.h"

#include "ui/lyrics/DesktopLyrics.h"
#include "ui/lyrics/PlayerLyrics.h"

#include <QDialog>

using namespace lyalbum;
using namespace lyalbum::test;

TEST_F(LyricsTest, TheAppearanceDialogStaysOpenWhenTheSongEnds) {
    makeController(8);
    ui::PlayerLyrics* side = nullptr;
    bool stayedOpen = false;
    ui::DesktopLyrics floating(context_->settings(), prompts_, tasks::manualTickers(),
                               ui::FrmLrc::Transparency::Translucent, nullptr, [&](QDialog& dialog) {
                                   dialog.show();
                                   // A track ends (or the user stops) while the colours are chosen.
                                   side->songStopped();
                                   stayedOpen = dialog.isVisible() && dialog.result() == QDialog::Rejected &&
                                                !dialog.isHidden();
                                   dialog.reject();
                               });
    ui::PlayerLyrics lyricsSide(ui::PlayerLyricsParts{state_, *controller_, floating},
                                tasks::manualTickers());
    side = &lyricsSide;
    floating.openSettings();
    EXPECT_TRUE(stayedOpen);
}
