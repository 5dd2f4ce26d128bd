// The playlist commands of the window: the save dialog, the one-key list that clearing saves and
// lbl_onekeymp3 brings back, and opening a list (lblCmd(4)), through scripted prompts.
#include "PlayerFixture.h"

#include "core/player/Playlist.h"
#include "ui/mainwindow/MainMenu.h"

#include <QElapsedTimer>
#include <QTimer>

using namespace lyalbum;
using namespace lyalbum::test;

namespace {

// Each test starts from a running player, puts songs, photos or albums into the set, and scripts
// the answers of file dialogs and message boxes through prompts_. It then fires a menu action, a
// label click or CSH, and checks the files on disk, the set's rows, what the fake song player was
// given, and which messages were recorded. Imports read the list off the window's thread, so a
// test calls player().settleImport() before it checks rows. Items of the set are numbered from 1,
// while the QListWidget's rows are numbered from 0.
class PlaylistCommands : public PlayerTest {
protected:
    // The base setup must run before startPlayer, which needs the window and fakes the base
    // builds.
    void SetUp() override {
        PlayerTest::SetUp();
        startPlayer();
    }
    QString oneKeyList() const { return player::oneKeyPlaylistPath(settingsFolder()); }
    // An unreadable or missing file gives an empty array, so comparing it with expected bytes
    // fails instead of throwing.
    static QByteArray read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The loop runs from 1 to count inclusive because items of the set are 1-based, for example
    // "(音乐)a.mp3".
    QStringList rows() {
        QStringList texts;
        for (int n = 1; n <= set().count(); ++n)
            texts << set().item(n).rowText;
        return texts;
    }
};

} // namespace

// The set holds 4 items: the album's member, a photo and two songs. Only the two songs added
// directly are written, each as a full path ending in \r\n, and the upper-case ".MP3" still counts
// as a song.
TEST_F(PlaylistCommands, TheSaveDialogWritesTheSongsOnDiskOnce) {
    const QString album = makeAlbum(QStringLiteral("a.alb"), {song(QStringLiteral("member.mp3"))});
    add({song(QStringLiteral("一.mp3")), writePhoto(QStringLiteral("p.jpg"), {20, 20}),
         song(QStringLiteral("二.MP3"))});
    controller<ui::WorksetView>(*window_).loadAlbum(album, nullptr);
    controller<ui::WorksetView>(*window_).settleAlbum();
    ASSERT_EQ(set().count(), 4);

    struct Case {
        QString chosen;
        QString written; // empty: cancelled
    };
    // A name that already ends in .lylst is kept as it is, "other" gets .lylst appended, and an
    // empty choice stands for a cancelled dialog.
    const Case cases[] = {
        {settingsFolder() + u"mylist.lylst", settingsFolder() + u"mylist.lylst"},
        {settingsFolder() + u"other", settingsFolder() + u"other.lylst"},
        {QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        // Clearing first means each case sees exactly one file request and only its own message.
        prompts_.clear();
        prompts_.saveFileNext(c.chosen);
        window_->mainMenu().mSavemp3list->trigger();
        ASSERT_EQ(prompts_.fileRequests().size(), 1u);
        EXPECT_EQ(prompts_.fileRequests()[0].title, u"保存文件的路径及文件名...");
        EXPECT_EQ(prompts_.fileRequests()[0].startFolder, settingsFolder());
        EXPECT_EQ(
            prompts_.fileRequests()[0].filters,
            (QList<ui::FileFilter>{{QStringLiteral("岚影本地音乐清单文件"), QStringLiteral("*.lylst")}}));
        // A cancelled save writes nothing and shows no message, so there is no file to read.
        if (c.written.isEmpty()) {
            EXPECT_TRUE(prompts_.messages().empty());
            continue;
        }
        EXPECT_EQ(read(c.written), (folder() + u"一.mp3\r\n" + folder() + u"二.MP3\r\n").toUtf8());
        // The suffix must not be added a second time to a name that already has it.
        EXPECT_FALSE(QFile::exists(c.written + u".lylst"));
        ASSERT_EQ(prompts_.messages().size(), 1u);
        EXPECT_EQ(
            prompts_.messages()[0],
            (FakePrompts::Entry{FakePrompts::Kind::Information, u"保存清单成功！！\r\n" + c.written, {}}));
    }
}

TEST_F(PlaylistCommands, AFailedSaveSaysSo) {
    add({song(QStringLiteral("a.mp3"))});
    // The missing folder makes the write fail, which leads to a Critical message rather than the
    // Information one.
    prompts_.saveFileNext(settingsFolder() + u"no such folder/list");
    window_->mainMenu().mSavemp3list->trigger();
    ASSERT_EQ(prompts_.messages().size(), 1u);
    EXPECT_EQ(prompts_.messages()[0],
              (FakePrompts::Entry{FakePrompts::Kind::Critical, QStringLiteral("没有保存，下次再试！"), {}}));
}

TEST_F(PlaylistCommands, ClearingSavesTheOneKeyListAndStopsThePlayer) {
    add({song(QStringLiteral("a.mp3")), song(QStringLiteral("b.mp3"))});
    doubleClick(2);
    click(label("Lbl_DQXH"));
    // CSH writes the one-key list before it empties the set. The second call, made with the list
    // empty, must not overwrite that file.
    window_->CSH();
    EXPECT_EQ(read(oneKeyList()), (folder() + u"a.mp3\r\n" + folder() + u"b.mp3\r\n").toUtf8());
    EXPECT_TRUE(QFileInfo(oneKeyList()).fileName().startsWith(u'.')); // hidden
    EXPECT_FALSE(window_->musicPlaying());
    EXPECT_EQ(songPlayer_.closes, 1);
    // Row 0 means no song is current.
    EXPECT_EQ(set().currentSongRow(), 0);
    EXPECT_TRUE(label("lblMp3Name")->text().isEmpty());
    EXPECT_TRUE(panel().songName().isEmpty());
    EXPECT_FALSE(panel().loopMarkerShown());
    EXPECT_EQ(panel().transportState(), u"播放");
    // An empty list leaves the saved list as it was.
    window_->CSH();
    EXPECT_EQ(read(oneKeyList()), (folder() + u"a.mp3\r\n" + folder() + u"b.mp3\r\n").toUtf8());
}

TEST_F(PlaylistCommands, TheOneKeyListComesBackAndPlays) {
    // In random mode the first song played is not predictable, so only the count of plays is
    // checked.
    for (const bool random : {false, true}) {
        SCOPED_TRACE(random);
        add({song(QStringLiteral("a.mp3")), song(QStringLiteral("b.mp3"))});
        // CSH saves a and b and empties the set. The photo is then added so that the restored
        // songs must be appended after an existing row.
        window_->CSH();
        settings().write(u"音乐播放", u"随机模式", random ? u"Y" : u"N");
        add({writePhoto(QStringLiteral("p.jpg"), {20, 20})});
        // Only the play started by the restore is counted.
        songPlayer_.playedFiles.clear();
        click(label("lbl_onekeymp3"));
        player().settleImport();
        EXPECT_EQ(rows(), (QStringList{QStringLiteral("(20*20)p.jpg"), QStringLiteral("(音乐)a.mp3"),
                                       QStringLiteral("(音乐)b.mp3")}));
        ASSERT_EQ(songPlayer_.playedFiles.size(), 1);
        if (!random) {
            EXPECT_EQ(songPlayer_.playedFiles[0], folder() + u"a.mp3");
        }
        EXPECT_TRUE(prompts_.messages().empty());
        // Emptying the set again lets the next pass start from an empty set.
        window_->CSH();
    }
}

// A fresh settings folder has no one-key list, so nothing is imported and the set stays empty.
TEST_F(PlaylistCommands, WithoutAOneKeyListTheUserIsTold) {
    click(label("lbl_onekeymp3"));
    ASSERT_EQ(prompts_.messages().size(), 1u);
    EXPECT_EQ(prompts_.messages()[0],
              (FakePrompts::Entry{FakePrompts::Kind::Information,
                                  QStringLiteral("您使用音乐相册的过程中没有播放过任何音乐。\r\n"
                                                 "播放清单在本软件音乐播放过程中自动保存。"),
                                  {}}));
    EXPECT_EQ(set().count(), 0);
}

TEST_F(PlaylistCommands, OpeningAListAddsItsSongsAndPlaysTheFirst) {
    add({writePhoto(QStringLiteral("p.jpg"), {20, 20})});
    song(QStringLiteral("x.mp3"));
    song(QStringLiteral("y.mp3"));
    // Reading this list skips the #EXT lines and the blank line. It resolves x.mp3 against the
    // list's own folder, keeps the absolute path of y and drops missing.mp3, so 2 songs are added.
    const QString m3u = writeFile(
        QStringLiteral("list.m3u8"),
        QStringLiteral("#EXTM3U\n#EXTINF:1,x\nx.mp3\n\nmissing.mp3\n%1\n").arg(folder() + u"y.mp3").toUtf8());
    prompts_.chooseFilesNext({m3u});
    click(command(4));
    EXPECT_TRUE(player().importing()); // the list is read off the window's thread
    player().settleImport();
    ASSERT_EQ(prompts_.fileRequests().size(), 1u);
    EXPECT_EQ(prompts_.fileRequests()[0].title, u"请选择一个清单文件");
    EXPECT_EQ(prompts_.fileRequests()[0].startFolder, settingsFolder());
    const ui::FileDialogRequest& request = prompts_.fileRequests()[0];
    ASSERT_EQ(request.filters.size(), 2);
    EXPECT_EQ(request.filters[0].pattern, u"*.lylst");
    // The first filter shows only .lylst, while the preselected filter covers all three list
    // types.
    EXPECT_EQ(request.filters[request.selectedFilter].pattern, u"*.lylst;*.m3u;*.m3u8");
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("(20*20)p.jpg"), QStringLiteral("(音乐)x.mp3"),
                                   QStringLiteral("(音乐)y.mp3")}));
    // QListWidget counts from 0: the photo is row 0, so x.mp3 is row 1.
    EXPECT_EQ(control<QListWidget>(*window_, "List_LST")->currentRow(), 1);
    EXPECT_EQ(songPlayer_.playedFiles, QStringList{folder() + u"x.mp3"});
    ASSERT_EQ(prompts_.messages().size(), 1u);
    EXPECT_EQ(prompts_.messages()[0],
              (FakePrompts::Entry{
                  FakePrompts::Kind::Information, QStringLiteral("导入清单中的【2】个MP3音乐"), {}}));

    // A list whose songs have all gone adds nothing and says nothing.
    prompts_.clear();
    // A list in which every song is missing adds no rows and raises no message.
    const QString gone = writeFile(QStringLiteral("gone.lylst"), (folder() + u"gone.mp3\r\n").toUtf8());
    prompts_.chooseFilesNext({gone});
    click(command(4));
    player().settleImport();
    EXPECT_EQ(set().count(), 3);
    EXPECT_TRUE(prompts_.messages().empty());
    // Cancelled.
    prompts_.cancelNextFiles();
    click(command(4));
    EXPECT_EQ(set().count(), 3);
}

TEST_F(PlaylistCommands, ALongListIsTakenInWhileTheWindowsLoopRuns) {
    QByteArray list;
    // 2000 lines, each a song path followed by \r\n.
    for (int i = 0; i < 2000; ++i)
        list += (song(QStringLiteral("s%1.mp3").arg(i), "x") + u"\r\n").toUtf8();
    const QString path = writeFile(QStringLiteral("long.lylst"), list);
    QElapsedTimer clock;
    std::vector<qint64> ticks;
    QTimer timer;
    timer.setInterval(5);
    // Every 5 ms tick records the elapsed time, so a stretch where the event loop was blocked
    // shows up as a long gap between entries.
    QObject::connect(&timer, &QTimer::timeout, [&] { ticks.push_back(clock.elapsed()); });
    clock.start();
    timer.start();
    int added = -1;
    ASSERT_TRUE(player().importPlaylist(path, [&](int rows) { added = rows; }));
    // A second import and the toolbar's commands wait for this one.
    EXPECT_FALSE(player().importPlaylist(path));
    EXPECT_TRUE(window_->isBusy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return added >= 0; }, 120000));
    const qint64 took = clock.elapsed();
    timer.stop();

    EXPECT_EQ(added, 2000);
    EXPECT_EQ(set().count(), 2000);
    EXPECT_EQ(set().item(2000).rowText, u"(音乐)s1999.mp3");
    EXPECT_FALSE(window_->isBusy());
    ASSERT_GE(ticks.size(), 5u) << "the import took " << took << " ms";
    // The first gap is measured from the clock's start to the first tick.
    qint64 longestGap = ticks.front();
    for (std::size_t i = 1; i < ticks.size(); ++i)
        longestGap = std::max(longestGap, ticks[i] - ticks[i - 1]);
    // The longest stall must be under a quarter of the whole import. For example, if the import
    // took 400 ms, no gap may reach 100 ms.
    EXPECT_LT(longestGap * 4, took) << "longest gap " << longestGap << " ms of " << took << " ms";
}
