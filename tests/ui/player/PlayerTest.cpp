// The player in the main window, against the hand-stepped FakeSongPlayer: the transport and its
// faces, previous and next, random and loop modes, Timer2, seeking and volume at the panel's
// pixel constants, the marquee and the song-name click, songs from albums, and the start-up state.
#include "PlayerFixture.h"

#include "playback/Playback.h"

#include "core/player/PanelMath.h"
#include "core/player/PlayOrder.h"
#include "core/player/VolumeSetting.h"
#include "ui/common/FloatTip.h"

#include <QDirIterator>

using namespace lyalbum;
using namespace lyalbum::test;
using Face = ui::PlayerPanel::Face;

namespace {

// SetUp runs the base PlayerTest setup first and then startPlayer, so each test here begins with
// the player already started and an empty list.
class Transport : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        startPlayer();
    }
};

} // namespace

TEST_F(Transport, StartsStoppedWithTheStoredVolumeAndModes) {
    // The window started by SetUp is dropped so the second startPlayer below reads the volume and
    // random mode written in between.
    window_.reset();
    settings().write(u"音乐播放", u"音量", u"50");
    settings().write(u"音乐播放", u"随机模式", u"Y");
    startPlayer();
    EXPECT_EQ(panel().face(), Face::Stopped);
    EXPECT_EQ(panel().transportState(), u"播放");
    // Tooltips of the first five commands in order: play, stop, previous, next, and opening an
    // mp3; command 6 is checked on its own.
    const char16_t* tips[] = {u"播放", u"停止", u"上一曲", u"下一曲", u"打开mp3听听歌..."};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(command(i)->toolTip(), QString::fromUtf16(tips[i])) << i;
    EXPECT_EQ(command(6)->toolTip(), u"显示歌词");
    EXPECT_EQ(songPlayer_.volume(), 50);
    EXPECT_EQ(panel().volumeToolTip(), u"50");
    // v / 100 × 22 + 133 − half the thumb's width.
    EXPECT_EQ(panel().volumeLeft(), 144 - 3);
    EXPECT_FALSE(panel().loopMarkerShown());
    // Random mode was stored as Y, so the random switch shows its "___" mark and its tooltip
    // offers the switch back to sequential order.
    EXPECT_EQ(label("lbl_RNDmp3")->text(), u"___");
    EXPECT_EQ(label("lbl_RNDmp3")->toolTip(), u"转换为顺序播放");
    EXPECT_EQ(label("Lbl_DQXH")->toolTip(), u"单曲循环");
    EXPECT_EQ(label("lbl_onekeymp3")->toolTip(), u"一键导入上次播放清单！");
    // No song has played yet, so the song name is hidden and the elapsed-time label is empty.
    EXPECT_FALSE(label("lblName")->isVisible());
    EXPECT_TRUE(label("lblJD")->text().isEmpty());
    for (const char* name : {"lblName", "lbl_RNDmp3", "Lbl_DQXH", "lbl_onekeymp3"})
        EXPECT_EQ(label(name)->cursor().shape(), Qt::PointingHandCursor) << name;
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(command(i)->cursor().shape(), Qt::PointingHandCursor) << i;
}

TEST_F(Transport, PlayPauseResumeStopFollowTheButtonsTooltip) {
    add({song(QStringLiteral("a.mp3")), song(QStringLiteral("b.mp3"))});
    // doubleClick counts items from 1, as does currentSongRow; the name carries the position as
    // "(2/2)", and the 225 s length shows as 03:45.
    doubleClick(2);
    ASSERT_EQ(songPlayer_.playedFiles, QStringList{folder() + u"b.mp3"});
    EXPECT_TRUE(window_->musicPlaying());
    EXPECT_EQ(set().currentSongRow(), 2);
    EXPECT_EQ(label("lblMp3Name")->text(), folder() + u"b.mp3");
    EXPECT_TRUE(timer2().isActive());
    EXPECT_EQ(panel().songName(), u"(2/2)b.mp3");
    EXPECT_EQ(label("lblName")->toolTip(), u"(2/2)b.mp3");
    EXPECT_EQ(label("lblJD")->toolTip(), u"total time 03:45");

    // Each step clicks one command and then checks three things together: the transport button's
    // text, the panel face and the fake player's mode.
    struct Step {
        int command;
        const char16_t* state;
        Face face;
        playback::SongMode mode;
    };
    // Play toggles between pause and resume, stop brings back the plain play text, and play after
    // stop opens the song again; the table therefore adds up to two pauses, one resume and a
    // second play of b.mp3, checked below.
    const Step steps[] = {
        {0, u"继续播放", Face::Stopped, playback::SongMode::Paused},
        {0, u"暂停", Face::Playing, playback::SongMode::Playing},
        {0, u"继续播放", Face::Stopped, playback::SongMode::Paused},
        {1, u"播放", Face::Stopped, playback::SongMode::Stopped},
        {0, u"暂停", Face::Playing, playback::SongMode::Playing},
    };
    for (const Step& step : steps) {
        click(command(step.command));
        EXPECT_EQ(panel().transportState(), QString::fromUtf16(step.state));
        EXPECT_EQ(panel().face(), step.face);
        EXPECT_EQ(songPlayer_.mode(), step.mode);
    }
    // Play after stop plays the current song again (it is the selected row).
    EXPECT_EQ(songPlayer_.playedFiles, (QStringList{folder() + u"b.mp3", folder() + u"b.mp3"}));
    EXPECT_EQ(songPlayer_.pauses, 2);
    EXPECT_EQ(songPlayer_.resumes, 1);
}

TEST_F(Transport, StopEmptiesThePanel) {
    add({song(QStringLiteral("a.mp3"))});
    doubleClick(1);
    // 83 000 ms heard and one Timer2 tick give 01:23 of /03:45, so the panel is known to be filled
    // before stop empties it.
    songPlayer_.advance(83'000);
    timer2().tick();
    ASSERT_EQ(panel().elapsedText(), u"01:23");
    ASSERT_EQ(panel().totalText(), u"/03:45");
    click(command(1));
    EXPECT_FALSE(window_->musicPlaying());
    EXPECT_FALSE(timer2().isActive());
    EXPECT_FALSE(label("lblName")->isVisible());
    EXPECT_TRUE(label("lblName")->toolTip().isEmpty());
    EXPECT_TRUE(panel().elapsedText().isEmpty());
    EXPECT_TRUE(panel().totalText().isEmpty());
    // The progress thumb returns to 9, its left end and the place Timer2 gives at position 0; the
    // song name returns to its start place, 5.
    EXPECT_EQ(panel().progressLeft(), 9);
    EXPECT_EQ(panel().songNameLeft(), 5);
    // The music panel is drawn again, with its invitation.
    EXPECT_EQ(control<QLabel>(*window_, "lbl_playMp3")->text(), u"双击这里播放");
}

TEST_F(Transport, WithoutASoundOutputOnlyTheMessageAppears) {
    add({song(QStringLiteral("a.mp3"))});
    // With audioOutput false the fake desktop reports no sound output, so the double-click opens
    // nothing and records one exclamation prompt.
    desktop_.audioOutput = false;
    doubleClick(1);
    EXPECT_EQ(songPlayer_.playCount(), 0);
    EXPECT_FALSE(window_->musicPlaying());
    ASSERT_EQ(prompts_.messages().size(), 1u);
    EXPECT_EQ(prompts_.messages()[0],
              (FakePrompts::Entry{
                  FakePrompts::Kind::Exclamation, QStringLiteral("您的电脑没有安装声卡哦～～"), {}}));
    EXPECT_EQ(panel().transportState(), u"播放");

    // The desktop's Play and media keys while it stands show no second one; answered, the next
    // attempt says it again.
    for (int i = 0; i < 5; ++i)
        controller<playback::Playback>(*window_).playPause(1);
    EXPECT_EQ(prompts_.messages().size(), 1u);
    // Only once the notice is answered may a further attempt record it again; no song is opened at
    // any point.
    prompts_.dismissNotices();
    doubleClick(1);
    EXPECT_EQ(prompts_.messages().size(), 2u);
    EXPECT_EQ(songPlayer_.playCount(), 0);
}

TEST_F(Transport, PlayWithoutASongDoesNothing) {
    // Play on an empty list neither calls the song player, nor starts Timer2, nor prompts.
    click(command(0));
    EXPECT_EQ(songPlayer_.playCount(), 0);
    EXPECT_FALSE(timer2().isActive());
    EXPECT_TRUE(prompts_.messages().empty());
}

TEST_F(Transport, ASongThatCannotBePlayedIsToldAndTheListGoesOnOnceRound) {
    const QString gone = song(QStringLiteral("gone.mp3"));
    const QString broken = song(QStringLiteral("broken.mp3"));
    const QString good = song(QStringLiteral("good.mp3"));
    add({gone, broken, good});
    // gone.mp3 is deleted from disk and broken.mp3 is listed as undecodable in the fake, so only
    // good.mp3, the third item, can play.
    QFile::remove(gone);
    songPlayer_.undecodable = {broken};

    // A vanished file: told, and the player stays consistently stopped.
    playback().playRow(0);
    EXPECT_EQ(songPlayer_.playCount(), 0);
    EXPECT_FALSE(window_->musicPlaying());
    EXPECT_EQ(state().transport(), player::Transport::Stopped);
    EXPECT_EQ(panel().face(), Face::Stopped);
    EXPECT_EQ(panel().transportState(), u"播放");
    ASSERT_TRUE(window_->floatTip() && window_->floatTip()->isVisible());
    EXPECT_EQ(window_->floatTip()->LblB->text(), u"  gone.mp3：找不到这个文件");
    EXPECT_EQ(window_->floatTip()->lblA->text(), u"无法播放");
    EXPECT_TRUE(window_->floatTip()->lbl_NoShowAgain->isHidden()); // a notice, not a hint to switch off
    // Beside the window, not wherever a bubble stood before.
    EXPECT_TRUE(
        window_->frameGeometry().adjusted(-400, -400, 400, 400).contains(window_->floatTip()->geometry()));

    // Then on as at the end of a track: the broken one is told too, and the next plays.
    timer2().tick();
    // The fake records broken.mp3 as an attempted file even though it fails, so it is in
    // playedFiles while musicPlaying stays false.
    EXPECT_EQ(songPlayer_.playedFiles, QStringList{broken});
    EXPECT_FALSE(window_->musicPlaying());
    EXPECT_EQ(window_->floatTip()->LblB->text(), u"  broken.mp3：不是能播放的歌曲文件，或文件已损坏");
    // The second tick goes past broken.mp3 to good.mp3, item 3, and playing resumes there.
    timer2().tick();
    EXPECT_EQ(songPlayer_.playedFiles, (QStringList{broken, good}));
    EXPECT_TRUE(window_->musicPlaying());
    EXPECT_EQ(state().row(), 3);

    // A double-click on another song after a failure plays it: nothing is jammed.
    playback().playRow(1);
    // playRow(1) fails on broken.mp3 again and the tick moves on; the double-click on item 3
    // afterwards must still start it normally.
    timer2().tick();
    doubleClick(3);
    EXPECT_TRUE(window_->musicPlaying());
    EXPECT_EQ(panel().transportState(), u"暂停");

    // When no song of the list can be played, one round and then the player rests.
    window_->CSH();
    add({song(QStringLiteral("x.mp3")), song(QStringLiteral("y.mp3"))});
    songPlayer_.undecodable = {folder() + u"x.mp3", folder() + u"y.mp3"};
    songPlayer_.playedFiles.clear();
    playback().playRow(0);
    // Five ticks against two undecodable songs try each once, two entries in all, then Timer2
    // stops and the transport rests at Stopped instead of cycling.
    for (int i = 0; i < 5; ++i)
        timer2().tick();
    EXPECT_EQ(songPlayer_.playedFiles.size(), 2);
    EXPECT_FALSE(timer2().isActive());
    EXPECT_EQ(state().transport(), player::Transport::Stopped);
}

TEST_F(Transport, PlayWithAnotherRowSelectedOpensThatRow) {
    add({song(QStringLiteral("a.mp3")), song(QStringLiteral("b.mp3"))});
    doubleClick(1);
    click(command(1));
    // With playback stopped and item 2 selected, play opens the selected row rather than replaying
    // a.mp3.
    select(2);
    click(command(0));
    EXPECT_EQ(lastPlayed(), folder() + u"b.mp3");
    EXPECT_EQ(set().currentSongRow(), 2);
}

// --- Previous and next ------------------------------------------------------------------------

TEST_F(Transport, PreviousAndNextWalkTheSongsAndWrap) {
    struct Case {
        const char* what;
        QStringList names; // s… songs, p… photos
        int current;       // item number playing
        int command;       // 2 previous, 3 next
        QString expected;  // name played, empty when nothing
    };
    // A current of 0 means nothing was double-clicked, so next starts from the first song, past
    // the leading photo.
    const Case cases[] = {
        {"next skips photos", {"s1.mp3", "p1.jpg", "s2.mp3"}, 1, 3, "s2.mp3"},
        {"next on the last wraps to the first song", {"p1.jpg", "s1.mp3", "s2.mp3"}, 3, 3, "s1.mp3"},
        {"previous on the first wraps to the last song", {"s1.mp3", "s2.mp3", "p1.jpg"}, 1, 2, "s2.mp3"},
        {"previous skips photos", {"s1.mp3", "p1.jpg", "s2.mp3"}, 3, 2, "s1.mp3"},
        {"one song: next replays it", {"p1.jpg", "s1.mp3", "p2.jpg"}, 2, 3, "s1.mp3"},
        {"one song: previous replays it", {"p1.jpg", "s1.mp3", "p2.jpg"}, 2, 2, "s1.mp3"},
        {"no song yet: next takes the first", {"p1.jpg", "s1.mp3", "s2.mp3"}, 0, 3, "s1.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts over from CSH and a new list, so cases do not see one another's songs.
        window_->CSH();
        songPlayer_.playedFiles.clear();
        QStringList paths;
        for (const QString& name : c.names)
            paths << (name.endsWith(u".jpg") ? writePhoto(name, {20, 20}) : song(name));
        add(paths);
        if (c.current > 0)
            doubleClick(c.current);
        // Cleared again after the double-click so lastPlayed reports only what the previous or
        // next command opened.
        songPlayer_.playedFiles.clear();
        click(command(c.command));
        EXPECT_EQ(lastPlayed(), c.expected.isEmpty() ? QString() : folder() + c.expected);
    }
}

TEST_F(Transport, OnlyPhotosPlayNothing) {
    add({writePhoto(QStringLiteral("p1.jpg"), {20, 20}), writePhoto(QStringLiteral("p2.jpg"), {20, 20})});
    // Both orders are tried, sequential and random, each with next and then previous; none may
    // open a photo or prompt.
    for (const bool random : {false, true}) {
        settings().write(u"音乐播放", u"随机模式", random ? u"Y" : u"N");
        click(command(3));
        click(command(2));
    }
    EXPECT_EQ(songPlayer_.playCount(), 0);
    EXPECT_TRUE(prompts_.messages().empty());
}

TEST_F(Transport, RandomModePicksOnlySongs) {
    add({writePhoto(QStringLiteral("p1.jpg"), {20, 20}), song(QStringLiteral("s.mp3")),
         writePhoto(QStringLiteral("p2.jpg"), {20, 20}), song(QStringLiteral("t.mp3"))});
    click(label("lbl_RNDmp3"));
    ASSERT_EQ(settings().read(u"音乐播放", u"随机模式"), u"Y");
    // Twenty alternating next and previous clicks in random mode each open a song, giving twenty
    // plays, none of them a photo; both songs must appear.
    for (int i = 0; i < 20; ++i)
        click(command(i % 2 == 0 ? 3 : 2));
    ASSERT_EQ(songPlayer_.playedFiles.size(), 20);
    for (const QString& played : songPlayer_.playedFiles)
        EXPECT_TRUE(played.endsWith(u"s.mp3") || played.endsWith(u"t.mp3")) << played.toStdString();
    EXPECT_TRUE(songPlayer_.playedFiles.contains(folder() + u"s.mp3"));
    EXPECT_TRUE(songPlayer_.playedFiles.contains(folder() + u"t.mp3"));
}

TEST_F(Transport, TheModeSwitchesTurnOverAndRandomIsStored) {
    // The key is missing: the first click turns random on.
    ASSERT_TRUE(settings().read(u"音乐播放", u"随机模式").isEmpty());
    click(label("lbl_RNDmp3"));
    EXPECT_EQ(settings().read(u"音乐播放", u"随机模式"), u"Y");
    EXPECT_EQ(label("lbl_RNDmp3")->text(), u"___");
    click(label("lbl_RNDmp3"));
    EXPECT_EQ(settings().read(u"音乐播放", u"随机模式"), u"N");
    // With random off the switch text is empty and its tooltip offers the change to random play.
    EXPECT_TRUE(label("lbl_RNDmp3")->text().isEmpty());
    EXPECT_EQ(label("lbl_RNDmp3")->toolTip(), u"转换为随机播放");
    // The loop switch only toggles the marker; unlike random it is not checked against settings
    // here.
    click(label("Lbl_DQXH"));
    EXPECT_TRUE(panel().loopMarkerShown());
    click(label("Lbl_DQXH"));
    EXPECT_FALSE(panel().loopMarkerShown());
}

// --- Timer2 -------------------------------------------------------------------------------------

TEST_F(Transport, Timer2ShowsTheHeardPositionAndMovesTheThumb) {
    add({song(QStringLiteral("a.mp3"))});
    doubleClick(1);
    struct Case {
        qint64 heardMs;
        const char16_t* elapsed;
        int left;
    };
    // position / length × 126 + 9, with a 225 s song.
    const Case cases[] = {
        {0, u"00:00", 9}, {500, u"00:00", 9}, {112'000, u"01:52", 72}, {1'500, u"00:02", 10}};
    for (const Case& c : cases) {
        songPlayer_.seek(c.heardMs);
        timer2().tick();
        EXPECT_EQ(panel().elapsedText(), QString::fromUtf16(c.elapsed)) << c.heardMs;
        EXPECT_EQ(panel().totalText(), u"/03:45");
        EXPECT_EQ(panel().progressLeft(), c.left) << c.heardMs;
        EXPECT_EQ(panel().progressToolTip(), QString::fromUtf16(c.elapsed) + u"/03:45");
    }
}

TEST_F(Transport, LongTimesFitTheTimeBox) {
    QLabel* elapsed = label("lblJD");
    QLabel* total = label("lblJD2");
    const QRect elapsedPlace = elapsed->geometry();
    const QRect totalPlace = total->geometry();
    // A box fits when its text's advance width, measured in the box's own font, is no wider than
    // its contents rectangle.
    auto fits = [](QLabel* box) {
        return box->fontMetrics().horizontalAdvance(box->text()) <= box->contentsRect().width();
    };
    struct Case {
        qint64 lengthMs;
        qint64 heardMs;
        const char16_t* elapsed;
        const char16_t* total;
    };
    // Lengths of an hour or more switch to h:mm:ss, where the boxes may widen; the times must
    // still fit, must not overlap, and must stay left of the random switch.
    const Case cases[] = {
        {7'200'000, 2'000, u"00:02", u"/2:00:00"},
        {7'200'000, 3'903'000, u"1:05:03", u"/2:00:00"},
        {36'000'000, 35'999'000, u"9:59:59", u"/10:00:00"},
        {3'599'000, 3'599'000, u"59:59", u"/59:59"},
        {225'000, 83'000, u"01:23", u"/03:45"},
    };
    add({song(QStringLiteral("a.mp3"))});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heardMs);
        // The length is set before the double-click so that the new song opens with it.
        songPlayer_.songLengthMs = c.lengthMs;
        doubleClick(1);
        songPlayer_.seek(c.heardMs);
        timer2().tick();
        EXPECT_EQ(panel().elapsedText(), QString::fromUtf16(c.elapsed));
        EXPECT_EQ(panel().totalText(), QString::fromUtf16(c.total));
        EXPECT_TRUE(fits(elapsed)) << elapsed->geometry().width();
        EXPECT_TRUE(fits(total)) << total->geometry().width();
        EXPECT_LE(elapsed->geometry().right(), total->geometry().left()) << "the two times do not overlap";
        EXPECT_LT(total->geometry().right(), label("lbl_RNDmp3")->geometry().left());
        EXPECT_GE(elapsed->geometry().left(), 0);
    }
    // Songs under an hour keep the box as it always was.
    EXPECT_EQ(elapsed->geometry(), elapsedPlace);
    // The last case is 225 s, so the boxes must be back at their original places once a short song
    // shows.
    EXPECT_EQ(total->geometry(), totalPlace);
}

TEST_F(Transport, TheEndOfATrackMovesOnOrLoops) {
    struct Case {
        const char* what;
        bool loop;
        int selectedMeanwhile; // 0: the playing row stays selected
        QString expected;
    };
    const Case cases[] = {
        {"next song", false, 0, "b.mp3"},
        {"loop replays the song", true, 0, "a.mp3"},
        // The loop is the song's, not the selection's.
        {"loop with another row selected replays the song", true, 3, "a.mp3"},
        {"next song whatever is selected", false, 3, "b.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window_->CSH();
        add({song(QStringLiteral("a.mp3")), song(QStringLiteral("b.mp3")), song(QStringLiteral("c.mp3"))});
        doubleClick(1);
        // The loop switch is clicked only when its marker differs from the case, so each case
        // starts from the state it wants.
        if (panel().loopMarkerShown() != c.loop)
            click(label("Lbl_DQXH"));
        if (c.selectedMeanwhile > 0)
            select(c.selectedMeanwhile);
        songPlayer_.playedFiles.clear();
        // 100 000 ms of 225 000 is not the end, so that tick opens nothing; finish marks the end
        // and the next tick opens the follow-up song.
        songPlayer_.advance(100'000);
        timer2().tick();
        EXPECT_TRUE(songPlayer_.playedFiles.isEmpty()); // not at the end yet
        songPlayer_.finish();
        timer2().tick();
        EXPECT_EQ(songPlayer_.playedFiles, QStringList{folder() + c.expected});
        EXPECT_TRUE(window_->musicPlaying());
        EXPECT_EQ(panel().transportState(), u"暂停");
        // Once the follow-up song has opened, autoAdvancing must be false again.
        EXPECT_FALSE(playback().autoAdvancing());
    }
}

TEST_F(Transport, TheMarqueeStepsLeftAndComesBackFromTheRight) {
    add({song(QStringLiteral("a-rather-long-song-name.mp3"))});
    doubleClick(1);
    panel().setSongNameLeft(20);
    timer2().tick();
    // One tick moves the name 5 px to the left: 20 becomes 15.
    EXPECT_EQ(panel().songNameLeft(), 15);
    const int width = label("lblName")->width();
    // At 10 − width its right edge is 10 px from the panel's left; the next tick places it 5 px
    // past the panel's right edge instead of stepping it further.
    panel().setSongNameLeft(10 - width);
    timer2().tick();
    EXPECT_EQ(panel().songNameLeft(), panel().width() + 5);
}

// --- Seeking and volume -------------------------------------------------------------------------

TEST_F(Transport, ClicksOnTheRowsSeekAndSetTheVolume) {
    add({song(QStringLiteral("a.mp3"))});
    doubleClick(1);
    struct Case {
        QPoint at;
        std::optional<qint64> seek;
        std::optional<int> volume;
    };
    // Progress row x 14 … 143 at the thumb's height (22 … 28); volume row x 133 … 155 at lblVol's.
    const Case cases[] = {
        {{14, 24}, 0, {}},   {{143, 24}, 225'000, {}}, {{78, 25}, player::clickSeekTarget(225, 78), {}},
        {{144, 50}, {}, 50}, {{133, 48}, {}, 0},       {{155, 50}, {}, 100},
        {{60, 60}, {}, {}}, // the play button's row: neither
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
        songPlayer_.seeks.clear();
        // Stored and actual volume go back to 77 before every click, so a case that sets no volume
        // shows both still at 77.
        settings().write(u"音乐播放", u"音量", u"77");
        songPlayer_.setVolume(77);
        click(&panel(), c.at);
        EXPECT_EQ(songPlayer_.seeks, c.seek ? std::vector<qint64>{*c.seek} : std::vector<qint64>{});
        EXPECT_EQ(songPlayer_.volume(), c.volume.value_or(77));
        // storedVolume reads the settings back, so a volume click must be both applied to the
        // player and written.
        EXPECT_EQ(player::storedVolume(settings()), c.volume.value_or(77));
        if (c.volume) {
            EXPECT_EQ(panel().volumeToolTip(), QString::number(*c.volume));
        }
    }
    // x = 144 puts the thumb's middle under the pointer.
    click(&panel(), {144, 50});
    // The thumb's middle at 144 means its left is 144 − 3 = 141.
    EXPECT_EQ(panel().volumeLeft(), 141);
}

TEST_F(Transport, TheRowsShowTheirTimeOrVolumeUnderThePointer) {
    add({song(QStringLiteral("a.mp3"))});
    doubleClick(1);
    mouse(&panel(), QEvent::MouseMove, {143, 24});
    // Hovering the progress row's right end shows the end time over the total; the volume row
    // shows the volume at the pointer; elsewhere the tooltip is cleared.
    EXPECT_EQ(panel().toolTip(), u"03:45/03:45");
    mouse(&panel(), QEvent::MouseMove, {144, 50});
    EXPECT_EQ(panel().toolTip(), u"50");
    mouse(&panel(), QEvent::MouseMove, {60, 10});
    EXPECT_TRUE(panel().toolTip().isEmpty());
}

TEST_F(Transport, DraggingTheProgressThumbClampsAndSeeksOnRelease) {
    add({song(QStringLiteral("a.mp3"))});
    doubleClick(1);
    QLabel* thumb = label("LblProgress");
    struct Case {
        int moveBy;
        int left;
        const char16_t* shown;
    };
    // Moves build on the previous case: −50 from 9 clamps at 9, +300 clamps at 135 (9 + 126), then
    // −63 from 135 lands on 72, shown as 01:52.
    const Case cases[] = {{-50, 9, u"00:00"}, {300, 135, u"03:45"}, {-63, 72, u"01:52"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moveBy);
        songPlayer_.seeks.clear();
        mouse(thumb, QEvent::MouseButtonPress, {4, 3});
        mouse(thumb, QEvent::MouseMove, {4 + c.moveBy, 3});
        EXPECT_EQ(panel().progressLeft(), c.left);
        EXPECT_EQ(panel().elapsedText(), QString::fromUtf16(c.shown));
        EXPECT_EQ(panel().totalText(), u"/03:45");
        // Timer2 leaves the dragged thumb where it is.
        timer2().tick();
        EXPECT_EQ(panel().progressLeft(), c.left);
        mouse(thumb, QEvent::MouseButtonRelease, {4 + c.moveBy, 3});
        // A drag seeks once, only on release, to the target computed from the thumb's final left.
        ASSERT_EQ(songPlayer_.seeks.size(), 1u);
        EXPECT_EQ(songPlayer_.seeks[0], player::thumbSeekTarget(225, c.left));
    }
    // Released at 135: the full length.
    EXPECT_EQ(player::thumbSeekTarget(225, 135), 225'000);
}

TEST_F(Transport, DraggingTheVolumeThumbSetsTheVolumeOnlyWhilePlaying) {
    add({song(QStringLiteral("a.mp3"))});
    QLabel* thumb = label("lblVol");
    // Nothing plays: the thumb moves, the volume stays.
    mouse(thumb, QEvent::MouseButtonPress, {3, 4});
    EXPECT_TRUE(label("lblVol2")->isVisible());
    // Pressed 3 px into the thumb and moved far left, it clamps at 133 − 3 = 130, and lblVol2
    // shows 0 while the drag lasts.
    mouse(thumb, QEvent::MouseMove, {-100, 4});
    EXPECT_EQ(panel().volumeLeft(), 133 - 3);
    EXPECT_EQ(label("lblVol2")->text(), u"0");
    mouse(thumb, QEvent::MouseButtonRelease, {-100, 4});
    EXPECT_FALSE(label("lblVol2")->isVisible());
    // Nothing plays, so the release leaves the volume at 100 although the thumb stays at 130.
    EXPECT_EQ(songPlayer_.volume(), 100);

    doubleClick(1);
    mouse(thumb, QEvent::MouseButtonPress, {3, 4});
    // From 130 a move of 11 reaches 141, the place of volume 50 (middle at 144), and now that a
    // song plays the release applies and stores it.
    mouse(thumb, QEvent::MouseMove, {3 + 11, 4});
    EXPECT_EQ(panel().volumeLeft(), 144 - 3);
    mouse(thumb, QEvent::MouseButtonRelease, {3 + 11, 4});
    EXPECT_EQ(songPlayer_.volume(), 50);
    EXPECT_EQ(player::storedVolume(settings()), 50);
    mouse(thumb, QEvent::MouseButtonPress, {3, 4});
    mouse(thumb, QEvent::MouseMove, {300, 4});
    mouse(thumb, QEvent::MouseButtonRelease, {300, 4});
    // Dragged far right, the thumb clamps with its middle at 155, which is volume 100.
    EXPECT_EQ(panel().volumeLeft(), 155 - 3);
    EXPECT_EQ(songPlayer_.volume(), 100);
}

TEST_F(Transport, AClickOnTheVolumeThumbWithoutAMoveChangesNothing) {
    add({song(QStringLiteral("a.mp3"))});
    doubleClick(1);
    QLabel* thumb = label("lblVol");
    // 15 is sleep mode's volume; 36 and 22 are where repeated clicks used to take 50.
    for (const int volume : {50, 15, 36, 22, 0, 1, 99, 100, 77}) {
        SCOPED_TRACE(volume);
        settings().write(u"音乐播放", u"音量", QString::number(volume));
        songPlayer_.setVolume(volume);
        panel().showVolume(volume); // as start-up and sleep mode place it
        const int left = panel().volumeLeft();
        mouse(thumb, QEvent::MouseButtonPress, {3, 4});
        mouse(thumb, QEvent::MouseButtonRelease, {3, 4});
        // Dragged away and back to where it was: still nothing.
        mouse(thumb, QEvent::MouseButtonPress, {3, 4});
        // The thumb is moved 8 px toward the middle so that the clamp at either end cannot swallow
        // the move, then moved back by the same amount.
        const int away = volume < 50 ? 8 : -8;
        mouse(thumb, QEvent::MouseMove, {3 + away, 4});
        // While the thumb is away, lblVol2 must show another value, so the drag is really taking
        // effect before it returns.
        EXPECT_NE(label("lblVol2")->text(), QString::number(volume));
        mouse(thumb, QEvent::MouseMove, {3 - away, 4});
        EXPECT_EQ(panel().volumeLeft(), left);
        EXPECT_EQ(label("lblVol2")->text(), QString::number(volume));
        mouse(thumb, QEvent::MouseButtonRelease, {3, 4});
        EXPECT_EQ(songPlayer_.volume(), volume);
        EXPECT_EQ(player::storedVolume(settings()), volume);
        EXPECT_EQ(panel().volumeLeft(), left);
        EXPECT_EQ(panel().volumeToolTip(), QString::number(volume));
    }
}

TEST_F(Transport, TheVolumeThumbIsPlacedAndReadByItsMiddle) {
    add({song(QStringLiteral("a.mp3"))});
    doubleClick(1);
    QLabel* thumb = label("lblVol");
    for (int x = 133; x <= 155; ++x) {
        SCOPED_TRACE(x);
        // A click on the row at x puts the thumb's middle there.
        click(&panel(), {x, 50});
        const int clickedLeft = panel().volumeLeft();
        const int clickedVolume = songPlayer_.volume();
        // The thumb dragged so that its middle is at x sets the same volume at the same place.
        panel().showVolume(x < 144 ? 100 : 0);
        mouse(thumb, QEvent::MouseButtonPress, {3, 4});
        // Pressed 3 px in and moved to x − left in the thumb's coordinates, the thumb shifts by x
        // − left − 3, so its left becomes x − 3 and its middle x.
        mouse(thumb, QEvent::MouseMove, {x - panel().volumeLeft(), 4});
        mouse(thumb, QEvent::MouseButtonRelease, {x - panel().volumeLeft(), 4});
        EXPECT_EQ(panel().volumeLeft(), clickedLeft);
        EXPECT_EQ(songPlayer_.volume(), clickedVolume);
        // Placed again for that volume (the next start): the same place.
        panel().showVolume(clickedVolume);
        EXPECT_EQ(panel().volumeLeft(), clickedLeft);
    }
}

// --- The song name --------------------------------------------------------------------------------

TEST_F(Transport, TheSongNameClickShowsThePlayingRowWithoutRestartingIt) {
    add({song(QStringLiteral("a.mp3")), writePhoto(QStringLiteral("p.jpg"), {20, 20}),
         song(QStringLiteral("b.mp3"))});
    doubleClick(3);
    select(2);
    mouse(label("lblName"), QEvent::MouseButtonPress, {2, 2});
    mouse(label("lblName"), QEvent::MouseButtonRelease, {2, 2});
    // Pressing and releasing on the name moves the list back to the playing song, item 3, which is
    // zero-based row 2; the play count stays 1.
    EXPECT_EQ(control<QListWidget>(*window_, "List_LST")->currentRow(), 2);
    EXPECT_EQ(songPlayer_.playCount(), 1);
}

TEST_F(Transport, TheSongCountFollowsReorderingWhilePlaying) {
    add({writePhoto(QStringLiteral("p.jpg"), {20, 20}), song(QStringLiteral("a.mp3")),
         song(QStringLiteral("b.mp3"))});
    doubleClick(3);
    // The count in the name includes photos: b.mp3 is the third of three items although only two
    // are songs.
    ASSERT_EQ(panel().songName(), u"(3/3)b.mp3");
    controller<ui::WorksetView>(*window_).selectItemQuietly(3);
    // With the playing item selected quietly and moved to the top, its row and the count in the
    // name follow to 1 without a new play.
    controller<ui::WorksetView>(*window_).moveSelected(0); // to the top
    EXPECT_EQ(set().currentSongRow(), 1);
    EXPECT_EQ(panel().songName(), u"(1/3)b.mp3");
    EXPECT_EQ(label("lblName")->toolTip(), u"(1/3)b.mp3");
}

TEST_F(Transport, ThePlayLineInvitesAndPlaysOnADoubleClick) {
    add({song(QStringLiteral("a.mp3")), song(QStringLiteral("b.mp3"))});
    select(1);
    QLabel* line = control<QLabel>(*window_, "lbl_playMp3");
    EXPECT_EQ(line->text(), u"双击这里播放");
    doubleClick(1);
    // The line says it is playing the name while the playing row is selected; it puts the name
    // first when another row is selected.
    EXPECT_EQ(line->text(), u"正在播放(1/2)a.mp3...");
    select(2);
    EXPECT_EQ(line->text(), u"(1/2)a.mp3 正在播放...");
    select(1);
    EXPECT_EQ(line->text(), u"正在播放(1/2)a.mp3...");
    click(command(1));
    // After stop, with item 1 selected, a double-click on the line itself plays again: a second
    // play, and the button turns to pause.
    select(1);
    QTest::mouseDClick(line, Qt::LeftButton);
    EXPECT_EQ(songPlayer_.playCount(), 2);
    EXPECT_EQ(panel().transportState(), u"暂停");
}

TEST_F(Transport, TheMusicPanelShowsTheSelectedSongsTag) {
    QByteArray tagged("frames");
    // An ID3v1 tag appended after the frame bytes: "TAG", 30-byte title, artist and album padded
    // with zero bytes, a 4-byte year, a 30-byte comment and one genre byte.
    tagged += QByteArray("TAG") + QByteArray("Song").leftJustified(30, '\0') +
              QByteArray("Singer").leftJustified(30, '\0') + QByteArray("Album").leftJustified(30, '\0') +
              QByteArray("2012") + QByteArray("Note").leftJustified(30, '\0') + char(17);
    add({song(QStringLiteral("t.mp3"), tagged), song(QStringLiteral("u.mp3"))});
    select(1);
    QStringList lines;
    for (const ui::PrintedLine& line : window_->shownPanel().lines)
        lines << line.text;
    EXPECT_TRUE(lines.contains(u"歌手：Singer")) << lines.join(u'|').toStdString();
    // The genre byte is expected to be shown as the name Rock, not as a number.
    EXPECT_TRUE(lines.contains(u"流派：Rock"));
    select(2);
    lines.clear();
    for (const ui::PrintedLine& line : window_->shownPanel().lines)
        lines << line.text;
    // u.mp3 has no tag, so selecting it drops the singer line.
    EXPECT_FALSE(lines.contains(u"歌手：Singer"));
}

// --- Songs from albums --------------------------------------------------------------------------

TEST_F(Transport, AnAlbumSongPlaysFromMemoryUnderItsOwnName) {
    // Both an unlocked and a password-locked album are tried; each must hand the song's bytes to
    // the player, never a file path.
    for (const QString& password : {QString(), QStringLiteral("pw")}) {
        SCOPED_TRACE(password.toStdString());
        window_->CSH();
        songPlayer_.playedBytes.clear();
        const QByteArray bytes = QByteArray("ID3 song bytes ").repeated(100);
        const QString album = makeAlbum(
            password.isEmpty() ? QStringLiteral("plain.alb") : QStringLiteral("locked.alb"),
            {writePhoto(QStringLiteral("p.jpg"), {20, 20}), song(QStringLiteral("歌 曲.mp3"), bytes)},
            password);
        // The album is opened with the key the keyring gives for it and settled before its items
        // are counted.
        controller<ui::WorksetView>(*window_).loadAlbum(album, context_->keyring().key(album));
        controller<ui::WorksetView>(*window_).settleAlbum();
        ASSERT_EQ(set().count(), 2);
        doubleClick(2);
        ASSERT_EQ(songPlayer_.playedBytes.size(), 1u);
        EXPECT_EQ(songPlayer_.playedBytes[0], bytes);
        EXPECT_TRUE(songPlayer_.playedFiles.isEmpty());
        EXPECT_EQ(panel().songName(), u"(2/2)歌 曲.mp3");
        // Nothing of the song was written anywhere under the documents folder.
        QDirIterator files(documents_.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            EXPECT_FALSE(file.contains(u"歌 曲")) << file.toStdString();
        }
        // Stop and play again: read from the album again, still in memory.
        click(command(1));
        click(command(0));
        // Play after stop reads the bytes from the album again, giving a second entry, with still
        // no file written.
        EXPECT_EQ(songPlayer_.playedBytes.size(), 2u);
    }
}

// --- What other commands ask of the player --------------------------------------------------------

TEST_F(Transport, AddedFilesStartTheirFirstSongOrARandomOne) {
    for (const bool random : {false, true}) {
        SCOPED_TRACE(random);
        window_->CSH();
        songPlayer_.playedFiles.clear();
        settings().write(u"音乐播放", u"随机模式", random ? u"Y" : u"N");
        add({song(QStringLiteral("old.mp3"))});
        // The next file choice gets a photo and two new songs after the existing old.mp3, giving
        // four items in all.
        prompts_.chooseFilesNext({writePhoto(QStringLiteral("p.jpg"), {20, 20}),
                                  song(QStringLiteral("new1.mp3")), song(QStringLiteral("new2.mp3"))});
        window_->pressToolbarZone(ui::ZoneAddFiles);
        ASSERT_EQ(songPlayer_.playedFiles.size(), 1);
        if (random) {
            EXPECT_TRUE(songPlayer_.playedFiles[0].endsWith(u"new1.mp3") ||
                        songPlayer_.playedFiles[0].endsWith(u"new2.mp3"));
        } else {
            EXPECT_EQ(songPlayer_.playedFiles[0], folder() + u"new1.mp3");
        }
        // The selection goes quietly to the first new row.
        EXPECT_EQ(control<QListWidget>(*window_, "List_LST")->currentRow(), 1);
        EXPECT_TRUE(panel().songName().endsWith(u"/4)new1.mp3") ||
                    panel().songName().endsWith(u"/4)new2.mp3"));
    }
}

TEST_F(Transport, ReplacingOrRemovingThePlayingSong) {
    add({song(QStringLiteral("a.mp3")), song(QStringLiteral("b.mp3")), song(QStringLiteral("c.mp3"))});
    doubleClick(2);
    songPlayer_.playedFiles.clear();
    // A photo dropped on the playing song's thumbnail: playing goes on with the next song.
    controller<ui::WorksetView>(*window_).replaceByDrop(2, writePhoto(QStringLiteral("p.jpg"), {20, 20}));
    EXPECT_EQ(songPlayer_.playedFiles, QStringList{folder() + u"c.mp3"});
    EXPECT_EQ(set().currentSongRow(), 3);
    // The playing song taken out of the list: it stops.
    controller<ui::WorksetView>(*window_).removeItem(2);
    EXPECT_FALSE(window_->musicPlaying());
    EXPECT_EQ(panel().transportState(), u"播放");
}

TEST_F(Transport, NextWithoutASongLeavesPlayToTheSelectedRow) {
    add({song(QStringLiteral("a.mp3")), song(QStringLiteral("b.mp3"))});
    doubleClick(1);
    click(command(1));
    // The songs go; a photo and a new song come: next finds nothing to open.
    settings().write(u"音乐播放", u"随机模式", u"Y");
    // Index 1 is removed before index 0 so that the first removal does not shift the second.
    controller<ui::WorksetView>(*window_).removeItem(1);
    controller<ui::WorksetView>(*window_).removeItem(0);
    add({writePhoto(QStringLiteral("p.jpg"), {20, 20})});
    // With random on and only a photo left, next finds no song to open.
    click(command(3));
    add({song(QStringLiteral("c.mp3"))});
    select(2);
    songPlayer_.playedFiles.clear();
    // Play then opens the selected c.mp3, item 2, so the failed next leaves no old target behind.
    click(command(0));
    EXPECT_EQ(songPlayer_.playedFiles, QStringList{folder() + u"c.mp3"});
}
