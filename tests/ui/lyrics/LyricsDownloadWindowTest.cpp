// Downloading lyrics in the started main window: "下载歌词" is offered only for a song that may be
// sent, and automatic mode rides on the player's ticks.
#include "ui/player/PlayerFixture.h"

#include "support/LocalHttpServer.h"

#include "ui/lyrics/LyricsController.h"
#include "ui/mainwindow/MainMenu.h"

#include <QMenu>
#include <QNetworkProxyFactory>
#include <QTest>

using namespace lyalbum;
using namespace lyalbum::test;

namespace {

// An ID3v1 block naming the title and the artist.
QByteArray id3v1(const QByteArray& title, const QByteArray& artist) {
    // ID3v1 layout: "TAG", then a 30-byte title and a 30-byte artist, each zero-padded, so "Night"
    // is 5 bytes followed by 25 zeros.
    QByteArray block = "TAG" + title.leftJustified(30, '\0') + artist.leftJustified(30, '\0');
    // The album, year, comment and genre fields are left as zeros, up to the tag's fixed 128
    // bytes.
    return block.leftJustified(128, '\0');
}

// Starts the player with a local HTTP server as the lyrics service; /api/get answers with two
// synced lines, and every other path gets 404.
class WindowLyricsDownload : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        // Turning off the system proxy configuration lets requests reach the local server
        // directly.
        QNetworkProxyFactory::setUseSystemConfiguration(false);
        ASSERT_TRUE(server_.listening());
        // The service address is written before startPlayer(), so the window it starts finds it.
        settings().write(u"歌词窗口", u"歌词服务", server_.base());
        startPlayer();
    }
    QAction* downloadEntry() { return window_->mainMenu().mDownloadLrc; }
    // Emitting aboutToShow runs whatever refreshes the menu's entries, without showing the menu.
    void openMenu() { Q_EMIT window_->mainMenu().m_Main->aboutToShow(); }

    LocalHttpServer server_{[](const HttpRequest& request) {
        if (request.path == u"/api/get")
            return HttpAnswer{200, R"({"syncedLyrics":"[00:01.00]下载的第一句\n[00:02.00]第二句"})"};
        return HttpAnswer{404, {}};
    }};
};

} // namespace

TEST_F(WindowLyricsDownload, TheEntryIsOfferedOnlyForASongThatMayBeSent) {
    openMenu();
    EXPECT_FALSE(downloadEntry()->isEnabled()) << "nothing plays";

    // The plain and the password album are loaded the same way, the password one with its key
    // taken from the keyring, so rows 1 and 2 hold their songs in that order.
    const QString plainSong = song(QStringLiteral("公开.mp3"));
    const QString secretSong = song(QStringLiteral("秘密.mp3"));
    const QString plain = makeAlbum(QStringLiteral("plain.alb"), {plainSong});
    const QString secret = makeAlbum(QStringLiteral("secret.alb"), {secretSong}, QStringLiteral("pw"));
    for (const QString& album : {plain, secret}) {
        controller<ui::WorksetView>(*window_).loadAlbum(album, context_->keyring().key(album));
        controller<ui::WorksetView>(*window_).settleAlbum();
    }
    ASSERT_EQ(set().count(), 2);
    doubleClick(1);
    openMenu();
    EXPECT_TRUE(downloadEntry()->isEnabled()) << "a plain album's song";
    doubleClick(2);
    // Checked without opening the menu again: the entry must already follow the change of song.
    EXPECT_FALSE(downloadEntry()->isEnabled()) << "a password album's song, without opening the menu";
    openMenu();
    EXPECT_FALSE(downloadEntry()->isEnabled());
    // A disabled entry must send nothing; the empty request list at the end checks this.
    downloadEntry()->trigger();
    click(command(1));
    openMenu();
    EXPECT_FALSE(downloadEntry()->isEnabled()) << "stopped";
    // The short wait gives any stray request time to reach the server before the list is read.
    QTest::qWait(100);
    EXPECT_TRUE(server_.requests().isEmpty());
}

TEST_F(WindowLyricsDownload, TheSettingsMenuOffersItWithoutATray) {
    // The gear's menu, as the toolbar pops it up, holds the entry beside the other lyrics commands.
    QMenu* settingsMenu = window_->mainMenu().mMenu;
    const QList<QAction*> entries = settingsMenu->actions();
    const qsizetype at = entries.indexOf(downloadEntry());
    ASSERT_GE(at, 0);
    // In the gear's menu the entry sits just after mLrcSet.
    EXPECT_EQ(entries.value(at - 1), window_->mainMenu().mLrcSet);
    EXPECT_TRUE(window_->mainMenu().m_Main->actions().contains(downloadEntry())) << "kept in the tray's menu";

    add({song(QStringLiteral("晴天.mp3"))});
    doubleClick(1);
    Q_EMIT settingsMenu->aboutToShow();
    ASSERT_TRUE(downloadEntry()->isEnabled());
    downloadEntry()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server_.requests().isEmpty(); }, 5000));
}

TEST_F(WindowLyricsDownload, AutomaticModeFollowsThePlayersTicks) {
    // Toggling the automatic entry stores "Y" under 自动下载.
    window_->mainMenu().mAutoDownloadLrc->trigger();
    ASSERT_EQ(settings().read(u"歌词窗口", u"自动下载"), "Y");
    // Undecodable bytes before a trailing ID3v1 tag: the title and artist sent are read from the
    // tag.
    add({song(QStringLiteral("track01.mp3"), QByteArray("not decoded") + id3v1("Night", "Jay"))});
    doubleClick(1);
    // Playing alone downloads nothing; the download waits for timer2's ticks.
    ASSERT_TRUE(controller<ui::LyricsController>(*window_).lyrics().isEmpty());
    for (int tick = 0; tick < 3; ++tick)
        timer2().tick();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !controller<ui::LyricsController>(*window_).lyrics().isEmpty(); }, 8000));
    // More ticks once lyrics are loaded must not ask again; the single path below checks this.
    for (int tick = 0; tick < 3; ++tick)
        timer2().tick();
    EXPECT_EQ(server_.paths(), QStringList{"/api/get"});
    EXPECT_EQ(server_.requests().front().item("track_name"), "Night");
    EXPECT_EQ(server_.requests().front().item("artist_name"), "Jay");
    EXPECT_EQ(server_.requests().front().item("duration"), "225");
    // The downloaded lyrics are saved in the lyrics library under the song's base name.
    EXPECT_TRUE(QFileInfo::exists(context_->folders().lyricsLibrary() + "track01.lrc"));
}
