// What someone else's files try on the working set: playlists naming system files, names holding
// a line break through every way in, and more items than the working set holds.
#include "PlayerFixture.h"

#include "core/player/Playlist.h"
#include "core/workset/AddablePaths.h"
#include "ui/workset/ListPanel.h"

#include <QUrl>

using namespace lyalbum;
using namespace lyalbum::test;

namespace {

class HostileLists : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        startPlayer();
    }
    // Working-set items are numbered from 1 through count(), hence the loop bounds.
    QStringList rows() {
        QStringList texts;
        for (int n = 1; n <= set().count(); ++n)
            texts << set().item(n).rowText;
        return texts;
    }
    QStringList messageTexts() const {
        QStringList texts;
        for (const FakePrompts::Entry& entry : prompts_.messages())
            texts << entry.text;
        return texts;
    }
    ui::WorksetView& view() { return controller<ui::WorksetView>(*window_); }
    // The next file dialog answers with the list; settleImport lets the import finish before
    // anything is checked.
    void import(const QString& list) {
        prompts_.chooseFilesNext({list});
        click(command(4));
        player().settleImport();
    }
};

} // namespace

TEST_F(HostileLists, AListBringsInSongsOnlyAndCountsTheRest) {
    const QString song = this->song(QStringLiteral("x.mp3"));
    const QString broken = writeFile(QStringLiteral("a\nb.mp3"), "x");
    // Five lines: a relative path climbing out, a file URL, an absolute system path, the URL of a
    // name holding a line break, and x.mp3; only x.mp3 is a song, so 5 - 1 = 4 lines are skipped.
    const QString m3u =
        writeFile(QStringLiteral("list.m3u"),
                  "../../../../../../../../etc/passwd\r\nfile:///etc/hostname\r\n/proc/self/mem\r\n" +
                      QUrl::fromLocalFile(broken).toEncoded() + "\r\nx.mp3\r\n");
    import(m3u);
    EXPECT_EQ(rows(), QStringList{QStringLiteral("(音乐)x.mp3")});
    // The skipped name is shown with ⏎ where its line break is.
    EXPECT_EQ(messageTexts(),
              (QStringList{
                  QStringLiteral("导入清单中的【1】个MP3音乐"),
                  QStringLiteral("清单中有4行不是歌曲，已跳过。\n\n这些文件的路径中有换行符，没有添加：\n") +
                      folder() + u"a⏎b.mp3"}));

    // The one-key list is read the same way.
    window_->CSH();
    prompts_.clear();
    // Three system paths and the song's full path: 3 lines skipped, and no line-break message
    // since no name holds one.
    writeAll(player::oneKeyPlaylistPath(settingsFolder()),
             "/proc/self/mem\r\n/etc/passwd\r\n/dev/zero\r\n" + song.toUtf8() + "\r\n");
    click(label("lbl_onekeymp3"));
    player().settleImport();
    EXPECT_EQ(rows(), QStringList{QStringLiteral("(音乐)x.mp3")});
    // Exactly one message here, with no count of songs brought in.
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("清单中有3行不是歌曲，已跳过。")});
}

TEST_F(HostileLists, AddingStopsAtTheWorkingSetsCapacityAndSaysHowManyCameIn) {
    const QString song = this->song(QStringLiteral("x.mp3"));
    // Ten lines, each the same song, so the playlist can run past a small capacity.
    const QString list = writeFile(QStringLiteral("many.lylst"), (song + u"\r\n").toUtf8().repeated(10));
    QStringList photos;
    for (int i = 0; i < 60; ++i)
        photos << writeFile(QStringLiteral("f%1.txt").arg(i), "x");
    struct Case {
        const char* way;
        int capacity;
        std::function<void()> add;
        int rows;
    };
    // The rows expected equal the capacity: the row added first plus capacity - 1 from the way
    // tried; the playlist case gives first.txt plus 3 of 10 songs = 4 rows, and the message says 4
    // and 3.
    const Case cases[] = {
        {"a playlist", 4, [&] { import(list); }, 4},
        {"many files from the dialog", 55,
         [&] {
             view().addChosenFiles(photos);
             // settleAdding lets the 55-of-60 adding finish before counting; the 5-file cases are
             // counted without it.
             view().settleAdding();
         },
         55},
        {"a few files from the dialog", 3, [&] { view().addChosenFiles(photos.mid(0, 5)); }, 3},
        {"a drop", 2, [&] { view().dropOnList(photos.mid(0, 5)); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        window_->CSH();
        prompts_.clear();
        set().setCapacity(c.capacity);
        // One row is added before the way under check, so the message's count is rows - 1.
        add({writeFile(QStringLiteral("first.txt"), "x")});
        c.add();
        EXPECT_EQ(set().count(), c.rows);
        ASSERT_FALSE(prompts_.messages().empty());
        EXPECT_EQ(prompts_.messages().back().text,
                  QStringLiteral("清单最多容纳%1项，只添加了其中的%2项。").arg(c.capacity).arg(c.rows - 1));
        // The list panel shows as many rows as the working set holds.
        EXPECT_EQ(control<ui::ListPanel>(*window_, "PicK_LST")->rowCount(), set().count());
    }
}

TEST_F(HostileLists, NamesWithALineBreakAreRefusedEverywhereAndNamed) {
    const QString fine = writeFile(QStringLiteral("fine.txt"), "x");
    QDir().mkpath(folder() + u"dir\n");
    // The file lies in a folder whose name holds a line break, so the break is in the path and not
    // the file name.
    const QString inFolder = writeFile(QStringLiteral("dir\n/in.txt"), "x");
    const QString lineFeed = this->song(QStringLiteral("a\nb.mp3"));
    const QString carriageReturn = this->song(QStringLiteral("c\rd.mp3"));
    const QString album = makeAlbum(QStringLiteral("e\nf.alb"), {fine});
    // The first line is the lineFeed path cut at its line break, so it names no file holding one;
    // the second line holds the carriageReturn path whole, the name the message must give.
    const QString list =
        writeFile(QStringLiteral("list.lylst"),
                  (lineFeed.split(u'\n').front() + u"\r\n").toUtf8() + carriageReturn.toUtf8() + "\r\n");
    struct Case {
        const char* way;
        std::function<void()> add;
        QStringList named;
        int rows; // including the one added first
    };
    const Case cases[] = {
        {"the dialog, several files",
         [&] {
             prompts_.chooseFilesNext({fine, lineFeed, inFolder});
             view().addThroughDialog();
         },
         {lineFeed, inFolder},
         2},
        {"the dialog, one file",
         [&] {
             prompts_.chooseFilesNext({carriageReturn});
             view().addThroughDialog();
         },
         {carriageReturn},
         1},
        {"a drop on the list",
         [&] {
             view().dropOnList({lineFeed, fine});
         },
         {lineFeed},
         2},
        {"a drop on a thumbnail", [&] { view().replaceByDrop(1, carriageReturn); }, {carriageReturn}, 1},
        {"an album",
         [&] {
             // The album's own name holds a line break, so the album is named and nothing but the
             // first row stays.
             view().loadAlbum(album, nullptr);
             view().settleAlbum();
         },
         {album},
         1},
        {"a playlist", [&] { import(list); }, {carriageReturn}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        window_->CSH();
        prompts_.clear();
        add({writeFile(QStringLiteral("first.txt"), "x")});
        c.add();
        EXPECT_EQ(set().count(), c.rows);
        // Whatever came in, no row text holds a line break.
        for (const QString& row : rows())
            EXPECT_FALSE(workset::hasLineBreak(row)) << row.toStdString();
        const QStringList told = messageTexts();
        // Some message must end with the exact line-break message for this case's names.
        EXPECT_TRUE(std::any_of(told.begin(), told.end(), [&](const QString& text) {
            return text.endsWith(workset::lineBreakMessage(c.named));
        })) << messageTexts().join(u'|').toStdString();
        // The remembered folder under 上次目录 never takes the folder whose name holds a line break.
        EXPECT_FALSE(settings().read(u"Default", u"上次目录").contains(u"/dir"));
    }
    EXPECT_TRUE(workset::lineBreakMessage({lineFeed}).endsWith(folder() + u"a⏎b.mp3"));

    // The command line of another start.
    window_.reset();
    prompts_.clear();
    // A second window built from the same context loads paths as a command line would give them.
    ui::FrmMain other(*context_, prompts_, desktop_, songPlayer_, tasks::manualTickers());
    other.load({fine, lineFeed});
    EXPECT_EQ(other.workingSet().count(), 1);
    EXPECT_EQ(messageTexts(), QStringList{workset::lineBreakMessage({lineFeed})});
}

// A long list costs little per item: a thumbnail out of sight holds no picture until it is seen,
// and then shows what it would have shown at once.
TEST_F(HostileLists, ThumbnailsOutOfSightHoldNoPicture) {
    const QString song = this->song(QStringLiteral("x.mp3"));
    import(writeFile(QStringLiteral("long.lylst"), (song + u"\r\n").toUtf8().repeated(300)));
    ASSERT_EQ(set().count(), 300);
    int holding = 0;
    for (int n = 1; n <= 300; ++n)
        holding += view().thumbnail(n)->holdsNoPicture() ? 0 : 1;
    // Fewer than 40 of the 300 thumbnails hold a picture right after the import.
    EXPECT_LT(holding, 40);

    ui::Canvas& far = *view().thumbnail(300);
    ASSERT_TRUE(far.holdsNoPicture());
    // Asking the last thumbnail for its image draws it, after which it holds a picture.
    const QImage drawn = far.image();
    EXPECT_FALSE(far.holdsNoPicture());
    // Every thumbnail put off shows the same when seen (the same name, "点此刷新小图").
    EXPECT_EQ(drawn, view().thumbnail(250)->image());
    const QImage white = [&] {
        // The blank has the drawing's size, format and pixel ratio, so the inequality comes from
        // content alone.
        QImage blank(drawn.size(), drawn.format());
        blank.setDevicePixelRatio(drawn.devicePixelRatio());
        blank.fill(Qt::white);
        return blank;
    }();
    EXPECT_NE(drawn, white); // its caption and icon are there

    // Moving an item far down the list moves its drawing along, still not drawn.
    view().selectItemQuietly(299);
    view().moveSelected(3);
    // Position 300 must hold no picture after the move, while position 299 shows the same drawing.
    EXPECT_TRUE(view().thumbnail(300)->holdsNoPicture());
    EXPECT_EQ(view().thumbnail(299)->image(), drawn);
}
