/*
 * Drives the thumbnail strip through the working-set view. It covers where the thumbnails stand
 * and how the paging buttons shift them, the raised look of the thumbnail shown first, batched
 * drawing of pending thumbnails, mouse and keyboard selection, ticking and edit requests, and
 * files dropped on a thumbnail. Positions use the CmdLeft button's width as the gap w and 97 as
 * the thumbnail width, so on a strip laid out from its start, thumbnail n stands at w + (n - 1)(97
 * + w). Each test calls start() before it touches the view.
 */
#include "WorksetFixture.h"

#include <QDropEvent>
#include <QFile>
#include <QFrame>
#include <QSignalSpy>

using namespace lyalbum;
using namespace lyalbum::test;

namespace {

class Strip : public WorksetTest {
protected:
    int W() const { return control<QPushButton>(*window_, "CmdLeft")->width(); }
    // The left x of each thumbnail, for items 1 to count.
    std::vector<int> lefts() {
        std::vector<int> xs;
        for (int n = 1; n <= set().count(); ++n)
            xs.push_back(thumb(n)->x());
        return xs;
    }
    // n photos through the dialog, photo i in its own colour.
    QStringList addPhotos(int n) {
        QStringList paths;
        // Hues step by 29 degrees, so each drawn thumbnail can be told apart by its colour.
        for (int i = 1; i <= n; ++i)
            paths.append(
                photo(QStringLiteral("p%1.jpg").arg(i), {40, 30}, QColor::fromHsv(i * 29 % 360, 255, 255)));
        // What adding draws, without the display of the first new row that follows it.
        const QSignalBlocker noDisplay(control<QListWidget>(*window_, "List_LST"));
        view().addChosenFiles(paths);
        return paths;
    }
    // A drag enters the thumbnail (which makes it the drop's target) and drops there.
    void drop(int n, const QMimeData* data) {
        // Both events carry the centre of the thumbnail, in the thumbnail's own coordinates.
        const QPoint at = thumb(n)->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(thumb(n), &enter);
        QDropEvent event(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(thumb(n), &event);
    }
    void drop(int n, const QStringList& paths) { drop(n, filesData(paths).get()); }
    // The items whose thumbnail record is "Y", which these tests count as drawn, in ascending
    // order.
    std::vector<int> drawn() {
        std::vector<int> items;
        for (int n = 1; n <= set().count(); ++n) {
            if (record(n, Record::Thumbnail) == u"Y")
                items.push_back(n);
        }
        return items;
    }
};

// Item numbers from from to to, both included; the list is empty when from is greater than to.
std::vector<int> range(int from, int to) {
    std::vector<int> items;
    for (int n = from; n <= to; ++n)
        items.push_back(n);
    return items;
}

} // namespace

TEST_F(Strip, ThumbnailsArePlacedOneGapApartAndPageByTheirOwnWidth) {
    start(QStringLiteral("A"));
    for (int i = 0; i < 4; ++i)
        view().addPath(file(QStringLiteral("f%1.doc").arg(i)));
    const int w = W();
    ASSERT_GT(w, 0);
    // Thumbnail 1 stands at w, and each next one stands 97 + w further right.
    const std::vector<int> placed = {w, 2 * w + 97, 3 * w + 194, 4 * w + 291};
    EXPECT_EQ(lefts(), placed);
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(thumb(n)->geometry(), QRect(placed[n - 1], 0, 97, 97));

    const struct {
        const char* presses;
        int shift;
    } cases[] = {{">>>", -291}, {"<", 97}, {"<>", 0}, {"><<", 97}, {"", 0}};
    for (const auto& c : cases) {
        // Shows thumbnail 1 first before each case, so the shifts of one case do not carry into
        // the next.
        view().showThumbnailFirst(1);
        for (const char* p = c.presses; *p; ++p)
            (*p == '<' ? control<QPushButton>(*window_, "CmdLeft")
                       : control<QPushButton>(*window_, "CmdRight"))
                ->click();
        std::vector<int> expected;
        for (int x : placed)
            expected.push_back(x + c.shift);
        EXPECT_EQ(lefts(), expected) << c.presses;
    }
}

TEST_F(Strip, PagingAnEmptyStripSaysSo) {
    start(QStringLiteral("A"));
    // Paging with no items shows a warning instead of moving anything.
    control<QPushButton>(*window_, "CmdRight")->click();
    EXPECT_EQ(prompts_.messages(),
              (std::vector<FakePrompts::Entry>{
                  {FakePrompts::Kind::Exclamation, QStringLiteral("还没有选择欲添加的照片(音乐)"), {}}}));
}

TEST_F(Strip, TheSelectedThumbnailStandsFirstAndRaised) {
    start(QStringLiteral("A"));
    for (int i = 0; i < 5; ++i)
        view().addPath(file(QStringLiteral("f%1.doc").arg(i)));
    const int w = W();
    view().showThumbnailFirst(3);
    // Thumbnail 3 is put at x = w and the others keep their spacing around it: thumbnail 2 at w -
    // 97 - w = -97, thumbnail 1 at w - 2(97 + w).
    EXPECT_EQ(lefts(), (std::vector<int>{w - 2 * (97 + w), w - 97 - w, w, w + 97 + w, w + 2 * (97 + w)}));
    EXPECT_EQ(view().raisedThumbnail(), 3);
    // The raised look is a QFrame child of the thumbnail; showing another thumbnail first removes
    // it from thumbnail 3.
    auto* raised = thumb(3)->findChild<QFrame*>();
    ASSERT_NE(raised, nullptr);
    EXPECT_TRUE(raised->isVisible());
    EXPECT_EQ(raised->frameShadow(), QFrame::Raised);
    view().showThumbnailFirst(5);
    EXPECT_EQ(thumb(3)->findChild<QFrame*>(), nullptr); // flat again
    EXPECT_EQ(view().raisedThumbnail(), 5);
}

TEST_F(Strip, RedrawsTakeAtMostTenPendingThumbnails) {
    start(QStringLiteral("A"));
    const QStringList paths = addPhotos(25);
    // Adding 25 photos draws only items 1 to 9; the rest keep their record pending.
    EXPECT_EQ(drawn(), range(1, 9));
    QFile::remove(paths[11]); // item 12 has gone: it counts toward the ten but stays pending

    // A page right draws the next batch, items 10 to 19. Item 12 is among them but stays pending,
    // and items from 20 on are left undrawn.
    control<QPushButton>(*window_, "CmdRight")->click();
    std::vector<int> expected = range(1, 19);
    expected.erase(expected.begin() + 11);
    EXPECT_EQ(drawn(), expected);
    // Drawn into the right thumbnails, with their own colours, the name under them.
    for (int n : {10, 19}) {
        EXPECT_TRUE(near(pixel(n, {48, 48}), QColor::fromHsv(n * 29 % 360, 255, 255))) << n;
        EXPECT_EQ(inkIn(n, {0, 30, 97, 3}), 97 * 3) << n; // "点此刷新小图" is painted over
    }
    // Item 20 was outside the batch, so its box is still white above the name.
    EXPECT_EQ(pixel(20, {48, 20}), QColor(Qt::white));

    // Paging back draws items 20 to 25, which leaves only the missing item 12 pending.
    control<QPushButton>(*window_, "CmdLeft")->click();
    expected = range(1, 25);
    expected.erase(expected.begin() + 11);
    EXPECT_EQ(drawn(), expected);
    // Only pending thumbnails that which accepts, in item order.
    EXPECT_EQ(view().drawPendingThumbnails(10), 1);
    EXPECT_EQ(view().drawPendingThumbnails(10, [](int n) { return n > 12; }), 0);
}

TEST_F(Strip, MouseOnAThumbnailSelectsTicksAndEdits) {
    start(QStringLiteral("A"));
    for (int i = 0; i < 3; ++i)
        view().addPath(file(QStringLiteral("f%1.doc").arg(i)));
    QSignalSpy edits(&view(), &ui::WorksetView::editRequested);
    // The edit dialog itself is another part's: only the request is watched here.
    QObject::disconnect(&view(), &ui::WorksetView::editRequested, window_.get(), nullptr);

    // A plain left click on thumbnail 2 selects row 1 and requests no edit.
    QTest::mousePress(thumb(2), Qt::LeftButton, Qt::NoModifier, {10, 10});
    QTest::mouseRelease(thumb(2), Qt::LeftButton, Qt::NoModifier, {10, 10});
    EXPECT_EQ(control<QListWidget>(*window_, "List_LST")->currentRow(), 1);
    EXPECT_EQ(edits.count(), 0);

    // A right press with Ctrl on thumbnail 3 both selects row 2 and requests an edit.
    QTest::mousePress(thumb(3), Qt::RightButton, Qt::ControlModifier, {10, 10});
    EXPECT_EQ(control<QListWidget>(*window_, "List_LST")->currentRow(), 2);
    EXPECT_EQ(edits.count(), 1);

    // Ctrl + click on a list row does the same, as the edit dialog tells users to.
    auto* list = control<QListWidget>(*window_, "List_LST");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(edits.count(), 2);
    // A plain click on a row only selects it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(edits.count(), 2);

    // A double-click toggles item 1's tick, both in the set and in the list row; a second
    // double-click ticks it again.
    QTest::mouseDClick(thumb(1), Qt::LeftButton, Qt::NoModifier, {10, 10});
    EXPECT_EQ(control<QListWidget>(*window_, "List_LST")->currentRow(), 0);
    EXPECT_FALSE(set().item(1).ticked);
    EXPECT_EQ(control<QListWidget>(*window_, "List_LST")->item(0)->checkState(), Qt::Unchecked);
    QTest::mouseDClick(thumb(1), Qt::LeftButton, Qt::NoModifier, {10, 10});
    EXPECT_TRUE(set().item(1).ticked);
}

TEST_F(Strip, AFileDroppedOnAThumbnailReplacesItsItem) {
    start(QStringLiteral("A"));
    const QString albumPath =
        makeAlbum(QStringLiteral("册.alb"),
                  {photo(QStringLiteral("甲.jpg"), {64, 48}), photo(QStringLiteral("乙.jpg"), {64, 48})});
    view().addPath(file(QStringLiteral("一.doc")));
    view().addPath(file(QStringLiteral("二.doc")));
    // The album's two photos become items 3 and 4, after the two files.
    view().loadAlbum(albumPath, nullptr);
    view().settleAlbum();
    ASSERT_EQ(set().count(), 4);
    set().setTicked(4, false);
    QSignalSpy opened(&view(), &ui::WorksetView::openItemRequested);

    // An album photo becomes a photo on disk; only the first of several files counts.
    const QString bmp = photo(QStringLiteral("新.bmp"), {40, 30}, Qt::blue);
    drop(4, {bmp, file(QStringLiteral("不要.doc"))});
    // The row now shows the new file's size and name. The second dropped file was not added, so
    // the count stays 4.
    EXPECT_EQ(rowTexts()[3], QStringLiteral("(40*30)新.bmp"));
    // The item now points at the folder on disk, has originIndex 3, and has its thumbnail drawn at
    // once in the new photo's colour.
    EXPECT_EQ(set().item(4).source, folder());
    EXPECT_EQ(set().item(4).originIndex, 3);
    EXPECT_EQ(record(4, Record::Folder), folder());
    EXPECT_EQ(record(4, Record::Thumbnail), QStringLiteral("Y")); // "N" until its thumbnail is drawn
    EXPECT_TRUE(near(pixel(4, {48, 48}), Qt::blue));
    EXPECT_TRUE(set().item(4).ticked);
    // The item that was dropped on becomes the selection, row 3.
    EXPECT_EQ(control<QListWidget>(*window_, "List_LST")->currentRow(), 3);
    EXPECT_EQ(set().count(), 4);

    // A song is opened (the list's double-click) and stays ticked.
    drop(2, {file(QStringLiteral("歌.MP3"))});
    // The upper-case .MP3 is still taken as a song.
    EXPECT_EQ(rowTexts()[1], QStringLiteral("(音乐)歌.MP3"));
    ASSERT_EQ(opened.count(), 1);
    // The request carries 1, the zero-based row of item 2.
    EXPECT_EQ(opened[0][0].toInt(), 1);
    EXPECT_TRUE(set().item(2).ticked);

    // Dragged text is no file: nothing happens.
    const auto text = std::make_unique<QMimeData>();
    text->setText(QStringLiteral("/tmp/x.jpg"));
    // Dropped text, even text that reads as a path, leaves row 0 as it was.
    drop(1, text.get());
    EXPECT_EQ(rowTexts()[0], QStringLiteral("(文件)一.doc"));
}

TEST_F(Strip, ArrowKeysInTheListSelectTheNeighbours) {
    start(QStringLiteral("B"));
    for (int i = 0; i < 3; ++i)
        view().addPath(file(QStringLiteral("f%1.doc").arg(i)));
    QListWidget* list = control<QListWidget>(*window_, "List_LST");
    const struct {
        Qt::Key key;
        int rowAfter;
    } steps[] = {{Qt::Key_Right, 0}, {Qt::Key_Right, 1}, {Qt::Key_Right, 2}, {Qt::Key_Right, 2},
                 {Qt::Key_Left, 1},  {Qt::Key_Left, 0},  {Qt::Key_Left, 0}};
    for (const auto& step : steps) {
        QTest::keyClick(list, step.key);
        EXPECT_EQ(list->currentRow(), step.rowAfter);
    }
}
