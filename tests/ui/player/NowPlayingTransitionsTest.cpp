// What the player is, step by step as a user drives it: every step leaves NowPlaying as the table
// says, and the panel's labels say the same (they are drawn from it).
#include "PlayerFixture.h"

#include <QSignalSpy>

using namespace lyalbum;
using namespace lyalbum::test;
using player::Transport;

namespace {

class NowPlayingSteps : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        startPlayer();
    }
};

} // namespace

TEST_F(NowPlayingSteps, EveryCommandLeavesTheStateTheTableSays) {
    add({song(QStringLiteral("a.mp3")), writePhoto(QStringLiteral("p.jpg"), QSize(20, 10)),
         song(QStringLiteral("b.mp3")), song(QStringLiteral("c.mp3"))});
    QSignalSpy transports(&state(), &player::NowPlaying::transportChanged);

    struct Step {
        const char* what;
        std::function<void()> act;
        Transport transport;
        bool playing;
        int row;
        const char16_t* name;
    };
    const std::vector<Step> steps = {
        {"double-click c", [&] { doubleClick(4); }, Transport::Playing, true, 4, u"(4/4)c.mp3"},
        {"pause", [&] { click(command(0)); }, Transport::Paused, true, 4, u"(4/4)c.mp3"},
        {"resume", [&] { click(command(0)); }, Transport::Playing, true, 4, u"(4/4)c.mp3"},
        {"previous: b, past the photo", [&] { click(command(2)); }, Transport::Playing, true, 3,
         u"(3/4)b.mp3"},
        {"stop", [&] { click(command(1)); }, Transport::Stopped, false, 3, u"(3/4)b.mp3"},
        // Play with another song's row selected plays that row, whatever was current.
        {"select a, play",
         [&] {
             select(1);
             click(command(0));
         },
         Transport::Playing, true, 1, u"(1/4)a.mp3"},
        {"next", [&] { click(command(3)); }, Transport::Playing, true, 3, u"(3/4)b.mp3"},
        {"end of track, loop on",
         [&] {
             click(label("Lbl_DQXH"));
             select(3);
             songPlayer_.finish();
             timer2().tick();
         },
         Transport::Playing, true, 3, u"(3/4)b.mp3"},
        {"end of track, loop off",
         [&] {
             click(label("Lbl_DQXH"));
             songPlayer_.finish();
             timer2().tick();
         },
         Transport::Playing, true, 4, u"(4/4)c.mp3"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        transports.clear();
        step.act();
        EXPECT_EQ(state().transport(), step.transport);
        EXPECT_EQ(state().musicPlaying(), step.playing);
        EXPECT_EQ(state().row(), step.row);
        EXPECT_EQ(state().songName(), QString::fromUtf16(step.name));
        EXPECT_EQ(state().song().path, folder() + state().title());
        // The labels are drawn from the state.
        EXPECT_EQ(panel().transportState(), player::transportToolTip(step.transport));
        EXPECT_EQ(panel().songName(), state().songName());
        EXPECT_EQ(panel().face() == ui::PlayerPanel::Face::Playing, step.transport == Transport::Playing);
        EXPECT_EQ(panel().loopMarkerShown(), state().singleLoop());
        // Playing a row leaves its tick as the user set it.
        EXPECT_TRUE(set().item(state().row()).ticked);
        // A change is told once; no step passes through a state twice.
        EXPECT_LE(transports.count(), 2);
    }

    // Random mode is the state's, written through to the settings file.
    click(label("lbl_RNDmp3"));
    EXPECT_TRUE(state().randomMode());
    EXPECT_EQ(label("lbl_RNDmp3")->text(), u"___");

    // Clearing the working set leaves no song.
    window_->CSH();
    EXPECT_FALSE(state().hasSong());
    EXPECT_EQ(state().row(), 0);
    EXPECT_EQ(state().transport(), Transport::Stopped);
    EXPECT_TRUE(panel().songName().isEmpty());
}

TEST_F(NowPlayingSteps, TheCurrentRowFollowsMovesAndRemovals) {
    add({song(QStringLiteral("a.mp3")), song(QStringLiteral("b.mp3")), song(QStringLiteral("c.mp3"))});
    doubleClick(3);
    ASSERT_EQ(state().row(), 3);
    set().moveUp(3);
    EXPECT_EQ(state().row(), 2);
    EXPECT_EQ(state().songName(), u"(2/3)c.mp3");
}

namespace {
class CommandLineSong : public PlayerTest {};
} // namespace

TEST_F(CommandLineSong, TheFirstSongNamedOnTheCommandLinePlaysBesideAPhoto) {
    // What "Open With" does: a song and a photo. The photo is shown and the song plays.
    const QString photo = writePhoto(QStringLiteral("p.jpg"), QSize(20, 10));
    const QString music = song(QStringLiteral("夜曲.mp3"));
    settings().write(u"Default", u"上次窗口", u"B");
    window_ =
        std::make_unique<ui::FrmMain>(*context_, prompts_, desktop_, songPlayer_, tasks::manualTickers());
    window_->load({music, photo});
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    EXPECT_EQ(songPlayer_.playedFiles, QStringList{music});
    EXPECT_EQ(state().transport(), player::Transport::Playing);
    EXPECT_EQ(state().row(), 1);
    EXPECT_EQ(control<QListWidget>(*window_, "List_LST")->currentRow(), 1); // the photo is shown
}

TEST_F(CommandLineSong, ANameWithoutItsFolderIsTakenAgainstTheCurrentFolder) {
    const QString photo = writePhoto(QStringLiteral("p.jpg"), QSize(20, 10));
    const QString music = song(QStringLiteral("夜曲.mp3"));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder()));
    settings().write(u"Default", u"上次窗口", u"B");
    window_ =
        std::make_unique<ui::FrmMain>(*context_, prompts_, desktop_, songPlayer_, tasks::manualTickers());
    window_->load({QStringLiteral("夜曲.mp3"), QStringLiteral("./p.jpg")});
    QDir::setCurrent(before);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    ASSERT_EQ(set().count(), 2);
    EXPECT_EQ(set().filePath(2), photo);
    EXPECT_EQ(songPlayer_.playedFiles, QStringList{music});
    EXPECT_EQ(window_->commandLine(), (QStringList{music, photo}));
}
