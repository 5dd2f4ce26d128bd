/*
 * Checks what the working-set view shows after moveSelected moves the selected item: the row
 * order, the list's selection and ticks, the thumbnails' pixels and positions, the current song
 * row, and a refusal when the settings file cannot be written. Each case starts from fresh(): five
 * photos with notes, item 2's thumbnail pending and item 3 unticked. moveSelected takes a button
 * index; the cases show that 0 moves to the top, 1 up one place and 3 to the bottom.
 */
#include "WorksetFixture.h"

#include "MoveCases.h"

#include "ui/common/PictureControls.h"

#include <QHelpEvent>

using namespace lyalbum;
using namespace lyalbum::test;

namespace {

// Five photos on disk: photo n in its own colour, with note "note n" and a known drawn mark.
class Reorder : public WorksetTest {
protected:
    // Hues step by 70 degrees, so photos 1 to 5 get hues 70, 140, 210, 280 and 350, all far apart.
    static QColor colour(int n) { return QColor::fromHsv(n * 70 % 360, 255, 255); }
    void SetUp() override {
        WorksetTest::SetUp();
        fresh();
    }
    // A new window on the same home, with the five photos.
    void fresh() {
        // Drops the old window first, so start() builds a new one on the same home.
        window_.reset();
        start(QStringLiteral("A"));
        for (int n = 1; n <= 5; ++n) {
            view().addPath(photo(QStringLiteral("%1.jpg").arg(n), {40, 30}, colour(n)));
            set().setRecord(n, Record::Note, QStringLiteral("note %1").arg(n));
        }
        set().setRecord(2, Record::Thumbnail, QString()); // item 2 pending
        set().setTicked(3, false);
    }
    // The items by their names' first character, in list order.
    QString order() {
        QString names;
        // Takes the character after the kind prefix's closing bracket, so "(40*30)3.jpg" gives
        // "3".
        for (const QString& row : rowTexts())
            names += row.mid(row.indexOf(u')') + 1, 1);
        return names;
    }
    void press(int button) {
        // Index 0 to 3 picks one of the four CmdUpDown picture boxes.
        QTest::mouseClick(controls<ui::PictureBox>(*window_, "CmdUpDown")[std::size_t(button)],
                          Qt::LeftButton);
    }
};

} // namespace

// What the working set moves is its own test's; here, what the view shows of it.
TEST_F(Reorder, EverythingThatBelongsToAnItemMovesWithIt) {
    for (const MoveCase& c : kMoveCases) {
        SCOPED_TRACE(c.what);
        fresh();
        view().selectItemQuietly(c.item);
        view().moveSelected(static_cast<int>(c.move));
        ASSERT_EQ(order(), QString::fromLatin1(c.order));
        // The selection follows the moved item; the cases count places from 1 and the list counts
        // rows from 0.
        EXPECT_EQ(control<QListWidget>(*window_, "List_LST")->currentRow(), c.newPlace - 1);
        for (int n = 1; n <= 5; ++n) {
            // Photos are named by item number, so the digit at place n of the expected order is
            // the item now in row n. Only the original item 3 is unticked, and each row shows its
            // own item's colour.
            const int original = QString::fromLatin1(c.order).mid(n - 1, 1).toInt();
            EXPECT_EQ(control<QListWidget>(*window_, "List_LST")->item(n - 1)->checkState(),
                      original != 3 ? Qt::Checked : Qt::Unchecked);
            EXPECT_TRUE(near(pixel(n, {48, 48}), colour(original))) << n;
        }
    }
}

TEST_F(Reorder, TheStripIsLaidOutAgainAndKeepsItsRaisedPlace) {
    // The gap between thumbnails is the width of the CmdLeft button.
    const int w = control<QPushButton>(*window_, "CmdLeft")->width();
    view().showThumbnailFirst(4);
    view().selectItemQuietly(4);
    // Moving to the top lays the strip out from x = w again, with thumbnail n at w + (n - 1)(97 +
    // w), even though thumbnail 4 was shown first.
    view().moveSelected(0);
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(thumb(n)->x(), w + (n - 1) * (97 + w)) << n;
    EXPECT_EQ(view().raisedThumbnail(), 4); // the look stays with the place

    // Moving to the bottom puts thumbnail 5 at x = w with the others before it, e.g. thumbnail 1
    // at w - 4(97 + w).
    view().moveSelected(3);
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(thumb(n)->x(), w - (5 - n) * (97 + w)) << n;

    // Up one keeps thumbnail 1 where it is and lays out the rest after it.
    view().selectItemQuietly(3);
    thumb(1)->move(-500, 0);
    view().moveSelected(1);
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(thumb(n)->x(), -500 + (n - 1) * (97 + w)) << n;
}

TEST_F(Reorder, TheCurrentSongFollowsItsSong) {
    const struct {
        int song;
        int selected;
        int button;
        int songAfter;
    } cases[] = {{2, 4, 0, 3}, {2, 2, 3, 5}, {0, 4, 0, 0}, {3, 4, 1, 4}, {4, 4, 1, 3}};
    for (const auto& c : cases) {
        fresh();
        set().setCurrentSongRow(c.song);
        view().selectItemQuietly(c.selected);
        view().moveSelected(c.button);
        EXPECT_EQ(set().currentSongRow(), c.songAfter) << c.song << " " << c.selected << " " << c.button;
    }
}

TEST_F(Reorder, AMoveTheSettingsFileCannotTakeIsRefusedWithTheWriteError) {
    view().selectItemQuietly(4);
    {
        // Writes past 8 bytes fail while this object is in scope; the limit ends before the
        // checks.
        const ScopedFileSizeLimit fullDisk(8);
        view().moveSelected(0);
    }
    EXPECT_EQ(
        prompts_.messages(),
        (std::vector<FakePrompts::Entry>{
            {FakePrompts::Kind::Critical,
             QStringLiteral("无法写入设置文件：") + context_->folders().settingsFilePath(), QString()}}));
    // The refused move leaves the order, the selection (item 4, row 3) and the notes, both in
    // memory and in the settings file, as they were.
    EXPECT_EQ(order(), QStringLiteral("12345"));
    EXPECT_EQ(control<QListWidget>(*window_, "List_LST")->currentRow(), 3);
    EXPECT_EQ(record(1, Record::Note), QStringLiteral("note 1"));
    EXPECT_EQ(shell::SettingsFile(context_->folders().settingsFilePath())
                  .read(context_->runSection(), workset::WorkingSet::recordKey(4, Record::Note)),
              QStringLiteral("note 4"));
}

TEST_F(Reorder, WithoutASelectionItSaysSoAndTheTipsNameTheRow) {
    // fresh() selects nothing, so button 0 only shows the warning and the order stays.
    press(0);
    EXPECT_EQ(prompts_.messages(),
              (std::vector<FakePrompts::Entry>{{FakePrompts::Kind::Exclamation,
                                                QStringLiteral("还没有任何照片"), QStringLiteral("嘿嘿")}}));
    EXPECT_EQ(order(), QStringLiteral("12345"));

    view().addPath(file(QStringLiteral("夜曲.mp3")));
    // Item 6 is the song just added; each button's tooltip joins its row text with that button's
    // action.
    view().selectItemQuietly(6);
    const char* actions[] = {"上移至最前", "上移一个位置", "下移一个位置", "下移至最后"};
    for (int i = 0; i < 4; ++i) {
        ui::PictureBox* button = controls<ui::PictureBox>(*window_, "CmdUpDown")[std::size_t(i)];
        QHelpEvent tip(QEvent::ToolTip, {2, 2}, button->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(button, &tip);
        EXPECT_EQ(button->toolTip(), u"将(音乐)夜曲.mp3" + QString::fromUtf8(actions[i]));
    }
}
