/*
 * Tests loading `.alb` albums into the workset. Each test builds an album from generated photos
 * and files with `makeAlbum`, calls `loadAlbum`, and waits for it with `settleAlbum`. It then
 * checks rows, per-item records, album references and thumbnails. An item's source is
 * "base`albumPath", where the base is the number of rows before the album, and `albumReference`
 * gives its path and ordinal. Items keep the link to their album member after being moved.
 * Password albums open with a key from the keyring, and bad files produce a prompt message and add
 * nothing.
 */
#include "WorksetFixture.h"

#include "ui/mainwindow/WelcomePanelCache.h"

#include "core/album/AlbumFormat.h"
#include "core/shell/AppContext.h"

#include <QDirIterator>

using namespace lyalbum;
using namespace lyalbum::test;

namespace {

// Shares the fixture with helpers that make photos in distinct colours, so a pixel check can tell
// which member was drawn.
class AlbumLoad : public WorksetTest {
protected:
    // The hue steps by 29 degrees; since 29 and 360 share no factor, n from 1 to 360 each get a
    // different hue, e.g. n = 1 gives 29 and n = 12 gives 348.
    static QColor colour(int n) { return QColor::fromHsv(n * 29 % 360, 255, 255); }
    // Photos named p1.jpg … pN.jpg, 64 × 48, photo n in its own colour.
    QStringList photos(int count, const QString& prefix = QStringLiteral("p")) {
        QStringList paths;
        for (int n = 1; n <= count; ++n)
            paths.append(photo(QStringLiteral("%1%2.jpg").arg(prefix).arg(n), {64, 48}, colour(n)));
        return paths;
    }
};

} // namespace

// A 13-member album loaded after one existing item: items 2 to 14. Members in item slots 1 to 9
// are drawn; photos past item 9 stay pending, while the song and document after them are drawn.
TEST_F(AlbumLoad, MembersBecomeItemsWithNotesAndNineDrawnThumbnails) {
    start(QStringLiteral("A"));
    // One item before the album: the album starts at item 2.
    view().addPath(file(QStringLiteral("前.doc")));
    // The row before the album is selected quietly, so the later check shows that the load itself
    // moves the selection.
    view().selectItemQuietly(1);
    QStringList members = photos(10);
    members.append(file(QStringLiteral("夜曲(现场)版.mp3")));
    members.append(file(QStringLiteral("说明书.doc")));
    // Inserting at index 2 makes the lyrics the third member, between p2 and p3.
    members.insert(2, file(QStringLiteral("歌词.lrc")));
    const QString path = makeAlbum(QStringLiteral("相册.alb"), members);

    {
        // What the loader draws, without the display of the first member that follows it.
        const QSignalBlocker noDisplay(control<QListWidget>(*window_, "List_LST"));
        view().loadAlbum(path, nullptr);
        view().settleAlbum();
    }
    // Row 1 is the first member, right after the existing item.
    EXPECT_EQ(control<QListWidget>(*window_, "List_LST")->currentRow(), 1);

    const struct {
        const char* rowText;
        const char* toolTip;
        bool drawn;
    } items[] = {
        {"(64*48)p1.jpg", "p1.jpg", true},        {"(64*48)p2.jpg", "p2.jpg", true},
        {"(歌词)歌词.lrc", "歌词.lrc", true},     {"(64*48)p3.jpg", "p3.jpg", true},
        {"(64*48)p4.jpg", "p4.jpg", true},        {"(64*48)p5.jpg", "p5.jpg", true},
        {"(64*48)p6.jpg", "p6.jpg", true},        {"(64*48)p7.jpg", "p7.jpg", true},
        {"(64*48)p8.jpg", "p8.jpg", false},       {"(64*48)p9.jpg", "p9.jpg", false},
        {"(64*48)p10.jpg", "p10.jpg", false},     {"(音乐)夜曲(现场)版.mp3", "版.mp3", true},
        {"(文件)说明书.doc", "说明书.doc", true},
    };
    ASSERT_EQ(set().count(), 14);
    for (int m = 1; m <= 13; ++m) {
        // Member m sits at item m + 1 because one item came before the album.
        const int n = m + 1;
        const auto& item = items[m - 1];
        SCOPED_TRACE(item.rowText);
        EXPECT_EQ(rowTexts()[n - 1], QString::fromUtf8(item.rowText));
        EXPECT_TRUE(set().item(n).ticked);
        // The base "1" is the single row before the album.
        EXPECT_EQ(set().item(n).source, u"1`" + path);
        EXPECT_EQ(set().item(n).originIndex, n - 1);
        EXPECT_EQ(set().albumReference(n)->ordinal, m);
        // Each member carries a note of "说明 " followed by its item name.
        EXPECT_EQ(record(n, Record::Note), u"说明 " + set().itemName(n));
        // Album members have no folder on disk, so the Folder record is empty.
        EXPECT_EQ(record(n, Record::Folder), QString());
        EXPECT_EQ(record(n, Record::Thumbnail), item.drawn ? QStringLiteral("Y") : QString());
        EXPECT_EQ(thumb(n)->toolTip(), QString::fromUtf8(item.toolTip));
        EXPECT_GT(inkIn(n, {0, 97 - 20, 97, 15}), 0); // the caption
    }
    // A photo of the album is drawn at its own size, centred; a pending one stays blank.
    EXPECT_TRUE(near(pixel(2, {48, 48}), colour(1)));
    EXPECT_EQ(pixel(2, {10, 48}), QColor(Qt::white)); // (97 − 64) / 2 = 16.5 → 16 white columns
    EXPECT_TRUE(near(pixel(2, {16, 48}), colour(1)));
    // Item 10 holds p8, which is pending, so nothing is drawn above its caption.
    EXPECT_EQ(inkIn(10, {0, 0, 97, 70}), 0);
    EXPECT_EQ(window_->titleText(), QStringLiteral("岚影音乐电子相册 - 相册.alb"));
}

// Each album's base is the row count at its load: 0 for the first album, 3 for the second after
// its three members.
TEST_F(AlbumLoad, ASecondAlbumCountsFromTheRowsBeforeIt) {
    start(QStringLiteral("B"));
    const QString first = makeAlbum(QStringLiteral("一.alb"), photos(3, QStringLiteral("a")));
    const QString second = makeAlbum(QStringLiteral("二.alb"), photos(2, QStringLiteral("b")));
    view().loadAlbum(first, nullptr);
    view().settleAlbum();
    EXPECT_EQ(control<QListWidget>(*window_, "List_LST")->currentRow(),
              0); // the first member is selected, and shown
    view().loadAlbum(second, nullptr);
    view().settleAlbum();
    const struct {
        int item;
        const char* base;
        const QString* album;
        int ordinal;
    } cases[] = {{1, "0", &first, 1}, {3, "0", &first, 3}, {4, "3", &second, 1}, {5, "3", &second, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(set().item(c.item).source, QString::fromLatin1(c.base) + u'`' + *c.album) << c.item;
        EXPECT_EQ(set().item(c.item).originIndex, c.item - 1);
        EXPECT_EQ(set().albumReference(c.item)->ordinal, c.ordinal) << c.item;
    }
    // Moving items keeps every member reachable.
    view().selectItemQuietly(5);
    // Moving item 5 (second album, member 2) to the top keeps its album path and ordinal.
    view().moveSelected(0);
    EXPECT_EQ(set().albumReference(1)->ordinal, 2);
    EXPECT_EQ(set().albumReference(1)->albumPath, second);
}

// Members left pending can be drawn later by source, even after moving. The count shows that
// exactly the four pending members were drawn.
TEST_F(AlbumLoad, MovedMembersGetTheirOwnThumbnails) {
    start(QStringLiteral("A"));
    view().addPath(file(QStringLiteral("前.doc")));
    view().selectItemQuietly(1);
    const QString path = makeAlbum(QStringLiteral("册.alb"), photos(12));
    {
        const QSignalBlocker noDisplay(control<QListWidget>(*window_, "List_LST"));
        // Items 10 to 13 hold members 9 to 12 and stay pending.
        view().loadAlbum(path, nullptr); // items 2 to 13; 2 to 9 drawn, members 9 to 12 pending
        view().settleAlbum();
    }
    // Member 12 (item 13) to the top, member 10 (item 11) up one.
    view().selectItemQuietly(13);
    view().moveSelected(0);
    view().selectItemQuietly(12);
    view().moveSelected(1);
    // Member 12 started with origin index 12 (base 1 + 12 − 1) and is now item 1.
    ASSERT_EQ(set().itemWithOrigin(12), 1);
    const QString source = set().item(1).source;
    // The predicate picks items from the same album, and the call returns how many pending
    // thumbnails it drew.
    EXPECT_EQ(view().drawPendingThumbnails(10, [&](int n) { return set().item(n).source == source; }), 4);
    for (int member : {9, 10, 11, 12}) {
        // Each member is looked up by origin index, so its new position after the moves does not
        // matter.
        const int n = set().itemWithOrigin(member); // origin = base 1 + member − 1
        EXPECT_EQ(record(n, Record::Thumbnail), QStringLiteral("Y")) << member;
        EXPECT_TRUE(near(pixel(n, {48, 48}), colour(member))) << member;
    }
}

// Loading an album always selects and shows its first member, whichever row was selected before.
// The test runs twice, with row 0 reselected in between.
TEST_F(AlbumLoad, TheFirstMemberIsSelectedAndShownWhateverWasSelectedBefore) {
    start(QStringLiteral("B"));
    view().addPath(photo(QStringLiteral("前.jpg"), {64, 48}, Qt::blue));
    view().addPath(file(QStringLiteral("前.doc")));
    view().selectItem(1);
    const auto centre = [this] {
        const QImage shown = shownPicture();
        return shown.pixelColor(shown.rect().center());
    };
    ASSERT_TRUE(near(centre(), Qt::blue));
    for (const char* name : {"一.alb", "二.alb"}) {
        SCOPED_TRACE(name);
        // The base is taken before loading, so the first member lands at row `base`.
        const int base = set().count();
        // The first character of the album name is used as the photo prefix, so the two albums
        // make different files.
        const QString path = makeAlbum(QString::fromUtf8(name), photos(2, QString::fromUtf8(name).left(1)));
        view().loadAlbum(path, nullptr);
        view().settleAlbum();
        EXPECT_EQ(control<QListWidget>(*window_, "List_LST")->currentRow(), base);
        EXPECT_TRUE(near(centre(), colour(1)));
        view().selectItem(1); // row 0 selected before the next album
    }
}

// A password album is opened with the key stored in the keyring, and its members' thumbnails are
// never written to the desktop's shared cache.
TEST_F(AlbumLoad, APasswordAlbumOpensWithItsKeyFromTheKeyring) {
    start(QStringLiteral("A"));
    album::AlbumKey key;
    const QString path = makeAlbum(QStringLiteral("密.alb"), photos(2), QStringLiteral("芝麻开门"), &key);
    // The keyring keeps a clone of the key, so `key` itself stays with the test.
    context_->keyring().remember(path, key.clone(), album::SecureBytes::fromText(QStringLiteral("芝麻开门")));

    view().loadAlbum(path, context_->keyring().key(path));
    view().settleAlbum();
    EXPECT_EQ(rowTexts(), (QStringList{QStringLiteral("(64*48)p1.jpg"), QStringLiteral("(64*48)p2.jpg")}));
    EXPECT_TRUE(near(pixel(2, {48, 48}), colour(2)));
    // Notes of an encrypted album read back as in plain ones.
    EXPECT_EQ(record(2, Record::Note), QStringLiteral("说明 p2.jpg"));
    // The members' thumbnails never reach the desktop's shared thumbnail cache, in any form. The
    // one file the window keeps there is its welcome panel, printed before any album opened.
    QDirIterator cached(qEnvironmentVariable("XDG_CACHE_HOME"), QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
    while (cached.hasNext()) {
        const QString file = cached.next();
        // The only file allowed under `XDG_CACHE_HOME` is the welcome panel.
        EXPECT_EQ(file, ui::welcomePanelFile());
    }
}

// Files that are not albums produce one exclamation prompt and add no items.
TEST_F(AlbumLoad, FilesThatAreNoAlbumsAreReportedAndAddNothing) {
    start(QStringLiteral("B"));
    const struct {
        QByteArray bytes;
        FakePrompts::Entry message;
    } cases[] = {
        {QByteArray(), {FakePrompts::Kind::Exclamation, album::damagedMessage(), QStringLiteral("错误")}},
        {QByteArray(200, 'x'), {FakePrompts::Kind::Exclamation, album::notRecognisedMessage(), {}}},
    };
    for (const auto& c : cases) {
        // Prompts are cleared for each case, so each check sees only that file's message.
        prompts_.clear();
        view().loadAlbum(file(QStringLiteral("坏.alb"), c.bytes), nullptr);
        view().settleAlbum();
        EXPECT_EQ(prompts_.messages(), std::vector<FakePrompts::Entry>{c.message});
        EXPECT_EQ(set().count(), 0);
    }
}
