/*
 * Tests the working set's row text and album references, then the WorkingSet that keeps items in
 * order together with per-item records in a settings file. A Fixture builds five items whose
 * notes, folders and thumbnail marks are written through setRecord. Each move test then checks
 * several things: the records travel with their item, a failed write to the settings file leaves
 * everything as it was, the current song row follows its item, signals report each real move, and
 * origins can still be found after moves.
 */
#include "core/workset/WorkingSet.h"

#include "MoveCases.h"
#include "TestSupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lyalbum;
using namespace lyalbum::workset;

// Each case gives a name and image size, the row text expected for them, and the kind read back.
// Photos are prefixed with their size, with an empty size printed as (0*0), while music, lyrics
// and anything else get a tag. Only the whole last extension decides the kind, so e.flac.txt and
// a.pngx are Other.
TEST(ItemText, KindsTagsAndNames) {
    const struct {
        const char* name;
        QSize size;
        const char* rowText;
        ItemKind kind;
    } cases[] = {
        {"a)b.jpg", {640, 480}, "(640*480)a)b.jpg", ItemKind::Photo},
        {"PIC.JPG", {1, 2}, "(1*2)PIC.JPG", ItemKind::Photo},
        {"x.bmp", {}, "(0*0)x.bmp", ItemKind::Photo},
        {"song.MP3", {}, "(音乐)song.MP3", ItemKind::Music},
        {"夜曲.lrc", {}, "(歌词)夜曲.lrc", ItemKind::Lyrics},
        {"ripped.FLAC", {}, "(音乐)ripped.FLAC", ItemKind::Music}, // five characters with the dot
        {"voice.m4a", {}, "(音乐)voice.m4a", ItemKind::Music},
        {"a.opus", {}, "(音乐)a.opus", ItemKind::Music},
        {"b.oga", {}, "(音乐)b.oga", ItemKind::Music},
        {"c.ogg", {}, "(音乐)c.ogg", ItemKind::Music},
        {"d.wav", {}, "(音乐)d.wav", ItemKind::Music},
        {"e.flac.txt", {}, "(文件)e.flac.txt", ItemKind::Other},
        {"pic.jpeg", {4000, 3000}, "(4000*3000)pic.jpeg", ItemKind::Photo}, // phones
        {"截图.PNG", {1920, 1080}, "(1920*1080)截图.PNG", ItemKind::Photo}, // screenshots
        {"a.pngx", {}, "(文件)a.pngx", ItemKind::Other},
        {"合同", {}, "(文件)合同", ItemKind::Other},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        // Round trip: the row is built from name and size, then kind and name are recovered from
        // the row text alone. For "(640*480)a)b.jpg" the name comes back as "a)b.jpg", so only the
        // first ')' ends the prefix.
        const QString row = rowTextFor(name, c.size);
        EXPECT_EQ(row, QString::fromUtf8(c.rowText)) << c.name;
        EXPECT_EQ(kindOf(row), c.kind) << c.name;
        EXPECT_EQ(itemNameOf(row), name) << c.name;
    }
}

// A plain folder source is no album reference. "3`/home/me/二.alb" read at row 4 gives base 3, that
// path and ordinal 2.
TEST(ItemText, AlbumReferences) {
    EXPECT_FALSE(albumReferenceOf(u"/home/me/照片/", 3).has_value());
    const auto ref = albumReferenceOf(u"3`/home/me/二.alb", 4);
    ASSERT_TRUE(ref.has_value());
    EXPECT_EQ(ref->albumBase, 3);
    EXPECT_EQ(ref->albumPath, QStringLiteral("/home/me/二.alb"));
    EXPECT_EQ(ref->ordinal, 2);
    // albumSource joins base and path with a backtick; a backtick inside the path survives the
    // round trip on the next line, so only the first one separates.
    EXPECT_EQ(albumSource(3, QStringLiteral("/a`b.alb")), QStringLiteral("3`/a`b.alb"));
    EXPECT_EQ(albumReferenceOf(albumSource(0, QStringLiteral("/a`b.alb")), 0)->albumPath,
              QStringLiteral("/a`b.alb"));
    // A base that is not a number yields no reference.
    EXPECT_FALSE(albumReferenceOf(u"x`/a.alb", 0).has_value());
}

namespace {

// Members are built in declaration order, so dir exists before settings takes a path in it and
// settings before set uses it.
struct Fixture {
    QTemporaryDir dir;
    shell::SettingsFile settings{dir.filePath("LYalbum.ini")};
    WorkingSet set{settings, QStringLiteral("选择的图片_20121030.091502")};

    // Five items: item n named "n.jpg", note "note n", drawn mark "Y" on odd ones.
    Fixture() {
        for (int n = 1; n <= 5; ++n) {
            // Fields in order are row text, ticked (all but item 3), source folder, and a
            // zero-based origin (n - 1).
            set.append({rowTextFor(QStringLiteral("%1.jpg").arg(n), {n, n}), n != 3,
                        QStringLiteral("/p/%1/").arg(n), n - 1});
            // Records are addressed by one-based row.
            set.setRecord(n, Record::Folder, QStringLiteral("/p/%1/").arg(n));
            set.setRecord(n, Record::Note, QStringLiteral("note %1").arg(n));
            if (n % 2 == 1)
                set.setRecord(n, Record::Thumbnail, QStringLiteral("Y"));
        }
    }
    // Returns the place the move reports; 0 is reached only for a button value outside the switch.
    int move(const test::MoveCase& c) {
        switch (c.move) {
        case test::MoveButton::Top:
            return set.moveToTop(c.item);
        case test::MoveButton::Up:
            return set.moveUp(c.item);
        case test::MoveButton::Down:
            return set.moveDown(c.item);
        case test::MoveButton::Bottom:
            return set.moveToBottom(c.item);
        }
        return 0;
    }
    // One character per item is enough because every name starts with its single-digit number, so
    // the untouched fixture reads "12345".
    QString order() const {
        QString names;
        for (int n = 1; n <= set.count(); ++n)
            names += set.itemName(n).left(1);
        return names;
    }
};

} // namespace

// Every case starts from a fresh fixture. After moveToTop(4), for example, row 1 holds origin 3,
// so its note must be "note 4" and its folder "/p/4/".
TEST(WorkingSet, MovesCarryEverythingThatBelongsToTheItem) {
    for (const test::MoveCase& c : test::kMoveCases) {
        Fixture f;
        const Item moved = f.set.item(c.item);
        EXPECT_EQ(f.move(c), c.newPlace) << c.what;
        EXPECT_EQ(f.order(), QString::fromLatin1(c.order)) << c.what;
        const int at = c.newPlace;
        EXPECT_EQ(f.set.item(at).rowText, moved.rowText) << c.what;
        EXPECT_EQ(f.set.item(at).ticked, moved.ticked) << c.what;
        EXPECT_EQ(f.set.item(at).originIndex, moved.originIndex) << c.what;
        for (int n = 1; n <= 5; ++n) {
            // originIndex + 1 gives back the n the fixture used for that item.
            const int original = f.set.item(n).originIndex + 1;
            EXPECT_EQ(f.set.record(n, Record::Note), QStringLiteral("note %1").arg(original)) << c.what << n;
            EXPECT_EQ(f.set.record(n, Record::Folder), QStringLiteral("/p/%1/").arg(original)) << c.what << n;
            // Only odd originals were given the thumbnail mark.
            EXPECT_EQ(f.set.record(n, Record::Thumbnail), original % 2 ? QStringLiteral("Y") : QString())
                << c.what;
        }
    }
}

// While the size limit is in force, the write to the settings file fails. The move is then refused
// entirely: the old place 4 is returned, order and song row are kept, no itemMoved is sent,
// exactly one settingsNotSaved names the file, and its bytes are unchanged.
TEST(WorkingSet, AMoveTheSettingsFileCannotTakeMovesNothingAndSaysSo) {
    Fixture f;
    f.set.setCurrentSongRow(4);
    const QByteArray before = test::readAll(f.settings.path());
    QSignalSpy moved(&f.set, &WorkingSet::itemMoved);
    QSignalSpy notSaved(&f.set, &WorkingSet::settingsNotSaved);
    int place = 0;
    {
        const test::ScopedFileSizeLimit fullDisk(8);
        place = f.set.moveToTop(4);
    }
    EXPECT_EQ(place, 4);
    EXPECT_EQ(f.order(), QStringLiteral("12345"));
    EXPECT_EQ(f.set.currentSongRow(), 4);
    EXPECT_EQ(moved.count(), 0);
    ASSERT_EQ(notSaved.count(), 1);
    EXPECT_EQ(notSaved[0][0].toString(), f.settings.path());
    EXPECT_EQ(test::readAll(f.settings.path()), before);
    // A fresh SettingsFile reads what is on disk, showing that no half-written records were left
    // behind.
    const shell::SettingsFile fresh(f.settings.path());
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(f.set.record(n, Record::Note), QStringLiteral("note %1").arg(n)) << n;
        EXPECT_EQ(fresh.read(f.set.runSection(), WorkingSet::recordKey(n, Record::Note)),
                  QStringLiteral("note %1").arg(n))
            << n;
    }
    // With room again the same move goes through.
    EXPECT_EQ(f.set.moveToTop(4), 1);
    EXPECT_EQ(f.order(), QStringLiteral("41235"));
    EXPECT_EQ(fresh.read(f.set.runSection(), WorkingSet::recordKey(1, Record::Note)),
              QStringLiteral("note 4"));
}

// Each case gives the song row, the item moved, the move, and the row the song is expected in
// afterwards. With song 2 and moveToTop(4) the order becomes 4 1 2 3 5, so the song's item sits at
// row 3; song 0 means none and stays 0.
TEST(WorkingSet, TheCurrentSongFollowsItsSong) {
    const struct {
        int song;
        int item;
        int (WorkingSet::*move)(int);
        int songAfter;
    } cases[] = {
        {2, 4, &WorkingSet::moveToTop, 3}, {2, 2, &WorkingSet::moveToBottom, 5},
        {0, 4, &WorkingSet::moveToTop, 0}, {3, 4, &WorkingSet::moveUp, 4},
        {4, 4, &WorkingSet::moveUp, 3},    {5, 2, &WorkingSet::moveToBottom, 4},
        {1, 2, &WorkingSet::moveDown, 1},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.set.setCurrentSongRow(c.song);
        (f.set.*c.move)(c.item);
        EXPECT_EQ(f.set.currentSongRow(), c.songAfter) << c.song << " " << c.item;
    }
}

// moveUp(1) is already at the top, so it emits nothing. itemMoved carries (from, to) = (4, 1),
// tickedCount is 4 because item 3 is unticked, and filePath joins source and name.
TEST(WorkingSet, SignalsKeepViewsInStepAndClearEmpties) {
    Fixture f;
    QSignalSpy moved(&f.set, &WorkingSet::itemMoved);
    QSignalSpy cleared(&f.set, &WorkingSet::cleared);
    f.set.moveToTop(4);
    f.set.moveUp(1); // not possible: no signal
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved[0][0].toInt(), 4);
    EXPECT_EQ(moved[0][1].toInt(), 1);
    EXPECT_EQ(f.set.tickedCount(), 4);
    EXPECT_EQ(f.set.filePath(1), QStringLiteral("/p/4/4.jpg"));
    // Rows outside 1..count give an item with an empty source.
    EXPECT_EQ(f.set.item(0).source, QString());
    EXPECT_EQ(f.set.item(6).source, QString());
    f.set.setCurrentSongRow(2);
    // clear sends cleared once and resets the current song row to 0.
    f.set.clear();
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_TRUE(f.set.isEmpty());
    EXPECT_EQ(f.set.currentSongRow(), 0);
}

// itemWithOrigin maps a zero-based origin to the row now holding it, and returns 0 for an origin
// no item has, such as 5 here.
TEST(WorkingSet, OriginsFindTheItemThatHoldsThemAfterMoves) {
    Fixture f;
    f.set.moveToTop(4);    // 4 1 2 3 5
    f.set.moveToBottom(2); // 4 2 3 5 1
    f.set.moveUp(4);       // 4 2 5 3 1
    ASSERT_EQ(f.order(), QStringLiteral("42531"));
    for (int origin = 0; origin < 5; ++origin) {
        const int n = f.set.itemWithOrigin(origin);
        EXPECT_EQ(f.set.item(n).originIndex, origin);
        EXPECT_EQ(f.set.itemName(n), QStringLiteral("%1.jpg").arg(origin + 1));
    }
    EXPECT_EQ(f.set.itemWithOrigin(5), 0);
    // A replaced item keeps its origin; clearing forgets every origin.
    Item dropped = f.set.item(2);
    dropped.rowText = QStringLiteral("(文件)新.doc");
    // The replacement is a copy of row 2 with new row text, so it carries origin 1 into the
    // replace.
    f.set.replace(2, dropped);
    EXPECT_EQ(f.set.itemWithOrigin(1), 2);
    f.set.clear();
    EXPECT_EQ(f.set.itemWithOrigin(0), 0);
}
