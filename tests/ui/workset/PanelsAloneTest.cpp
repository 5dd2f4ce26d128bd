// The working-set view on its own panels, with no main window: what it is handed is all it needs.
// The list panel and the strip report what the user did; the view turns that into the working set.

#include "Controls.h"
#include "FakePrompts.h"
#include "TestSupport.h"

#include "core/shell/AppContext.h"
#include "core/shell/Folders.h"
#include "core/workset/WorkingSet.h"
#include "ui/common/Canvas.h"
#include "ui/common/PictureControls.h"
#include "ui/common/WindowServices.h"
#include "ui/workset/ListPanel.h"
#include "ui/workset/ReorderButtons.h"
#include "ui/workset/ThumbnailStrip.h"
#include "ui/workset/WorksetView.h"

#include <QDate>
#include <QDir>
#include <QHelpEvent>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

using namespace lyalbum;
using namespace lyalbum::test;

namespace {

// Keeps each title the view shows, in the order shown, in titles.
class RecordingTitle : public ui::WindowTitle {
public:
    void showTitle(const QString& title) override { titles.append(title); }
    QStringList titles;
};

// Gives fixed answers: startup done, no music playing, no slideshow, not exiting, so every test
// sees the same program state.
class StillState : public ui::ProgramState {
public:
    bool startupComplete() const override { return true; }
    bool musicPlaying() const override { return false; }
    bool slideshowRunning() const override { return false; }
    bool exiting() const override { return false; }
};

class PanelsAlone : public ::testing::Test {
protected:
    // Builds the context on a temporary home with a fixed date and time; prepareDisk must succeed
    // before the working set is built from the context's settings and run section.
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        context_ = std::make_unique<shell::AppContext>(shell::Folders::forDocuments(home_.path()),
                                                       QDateTime(QDate(2012, 10, 30), QTime(9, 15, 2)));
        ASSERT_TRUE(context_->prepareDisk().ok());
        set_ = std::make_unique<workset::WorkingSet>(context_->settings(), context_->runSection());
        window_.resize(600, 400);
        // The three panels are children of window_, which owns and deletes them; the list takes x
        // 0 to 185 and the strip starts at x 190.
        list_ = new ui::ListPanel(&window_);
        list_->setGeometry(0, 0, 185, 400);
        list_->placeList(QRect(0, 0, 185, 300));
        strip_ = new ui::ThumbnailStrip(&window_);
        strip_->setGeometry(190, 0, 400, 97);
        // A gap of 15 and a thumbnail width of 97, as the first test's positions show: the second
        // thumbnail stands 97 + 15 right of the first.
        strip_->setMeasures(15, 97);
        reorder_ = new ui::ReorderButtons(&window_);
        reorder_->place(
            {QRect(0, 370, 45, 18), QRect(45, 370, 45, 18), QRect(90, 370, 45, 18), QRect(135, 370, 45, 18)});
        // The view holds references to everything it is handed. Members are destroyed in reverse
        // order, so view_, declared last, goes first while the panels, set and context still
        // exist.
        view_ = std::make_unique<ui::WorksetView>(*list_, *strip_, *reorder_, *set_, *context_, prompts_,
                                                  busy_, title_, state_);
        window_.show();
        // Mouse clicks and drag events need a window that is shown and exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }

    // Writes one character so a real file exists, and returns its full path in the temporary home.
    QString file(const QString& name) {
        const QString path = home_.filePath(name);
        writeAll(path, "x");
        return path;
    }
    // The list panel's inner list widget, found by its object name.
    QListWidget* listWidget() { return control<QListWidget>(*list_, "List_LST"); }

    QTemporaryDir home_;
    std::unique_ptr<shell::AppContext> context_;
    std::unique_ptr<workset::WorkingSet> set_;
    FakePrompts prompts_;
    ui::BusyState busy_;
    RecordingTitle title_;
    StillState state_;
    QWidget window_;
    ui::ListPanel* list_ = nullptr;
    ui::ThumbnailStrip* strip_ = nullptr;
    ui::ReorderButtons* reorder_ = nullptr;
    std::unique_ptr<ui::WorksetView> view_;
};

} // namespace

TEST_F(PanelsAlone, TheListAndTheStripFollowTheWorkingSetAndTicksGoBack) {
    view_->addPath(file(QStringLiteral("一.doc")));
    view_->addPath(file(QStringLiteral("二.mp3")));
    ASSERT_EQ(list_->rowCount(), 2);
    // The .doc and .mp3 rows get different kind prefixes in front of the file name.
    EXPECT_EQ(list_->rowText(0), QStringLiteral("(文件)一.doc"));
    EXPECT_EQ(list_->rowText(1), QStringLiteral("(音乐)二.mp3"));
    EXPECT_EQ(strip_->count(), 2);
    // The second thumbnail stands right of the first, one gap apart.
    EXPECT_EQ(strip_->thumbnail(2)->x(), strip_->thumbnail(1)->x() + 97 + 15);

    // The user's tick reaches the working set; the set's own change reaches the row.
    listWidget()->item(0)->setCheckState(Qt::Unchecked);
    // List rows count from 0 and set items from 1: unticking row 0 clears item 1, and setTicked(2)
    // clears row 1.
    EXPECT_FALSE(set_->item(1).ticked);
    set_->setTicked(2, false);
    EXPECT_FALSE(list_->rowTicked(1));

    // Clearing the set itself, with no call on the view, empties both panels.
    set_->clear();
    EXPECT_EQ(list_->rowCount(), 0);
    EXPECT_EQ(strip_->count(), 0);
}

TEST_F(PanelsAlone, FilesDroppedOnTheListJoinAndAlbumsAreHandedOn) {
    // An album is not added as an item; the view hands it on through this signal.
    QSignalSpy albums(view_.get(), &ui::WorksetView::openAlbumRequested);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file(QStringLiteral("照片.jpg"))),
                  QUrl::fromLocalFile(file(QStringLiteral("旧相册.alb")))});
    QWidget* viewport = listWidget()->viewport();
    // Both events go straight to the viewport, where the list takes drags; the enter event must be
    // accepted.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
    // Of the two dropped files only the photo joins the set; the album becomes one request
    // carrying its full path.
    ASSERT_EQ(set_->count(), 1);
    EXPECT_TRUE(set_->item(1).rowText.endsWith(QStringLiteral("照片.jpg")));
    ASSERT_EQ(albums.count(), 1);
    EXPECT_EQ(albums.front().front().toString(), home_.filePath(QStringLiteral("旧相册.alb")));
}

TEST_F(PanelsAlone, TheReorderButtonsMoveTheSelectedItemAndNameIt) {
    for (const char* name : {"a.doc", "b.doc", "c.doc"})
        view_->addPath(file(QString::fromLatin1(name)));
    // Row 2 is c.doc, the last row; button 0 moves the selected item to the top.
    list_->setCurrentRow(2);
    QList<ui::PictureBox*> buttons = controls<ui::PictureBox>(window_, "CmdUpDown");
    ASSERT_EQ(buttons.size(), 4);
    // The tooltip is filled in when a tooltip event arrives, so it names the row selected at that
    // moment.
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), buttons[0]->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(buttons[0], &help);
    EXPECT_EQ(buttons[0]->toolTip(), QStringLiteral("将(文件)c.doc上移至最前"));

    QTest::mouseClick(buttons[0], Qt::LeftButton);
    EXPECT_EQ(list_->rowText(0), QStringLiteral("(文件)c.doc"));
    EXPECT_EQ(list_->currentRow(), 0);
    // After the move the strip is laid out from its start, so thumbnail 1 stands one gap, 15, from
    // the left.
    EXPECT_EQ(strip_->thumbnail(1)->x(), 15);

    // Nothing selected: the view says so through its prompts.
    set_->clear();
    // With the set empty, button 3 moves nothing and exactly one message is shown.
    QTest::mouseClick(buttons[3], Qt::LeftButton);
    ASSERT_EQ(prompts_.messages().size(), 1u);
    EXPECT_EQ(prompts_.messages().front().text, QStringLiteral("还没有任何照片"));
}

TEST_F(PanelsAlone, TheStripsPagingButtonsSlideTheThumbnails) {
    for (const char* name : {"a.doc", "b.doc"})
        view_->addPath(file(QString::fromLatin1(name)));
    const int before = strip_->thumbnail(1)->x();
    // One press right moves every thumbnail left by the thumbnail width, 97, not by width plus
    // gap; a press left undoes it.
    QTest::mouseClick(control<QPushButton>(*strip_, "CmdRight"), Qt::LeftButton);
    EXPECT_EQ(strip_->thumbnail(1)->x(), before - 97);
    QTest::mouseClick(control<QPushButton>(*strip_, "CmdLeft"), Qt::LeftButton);
    EXPECT_EQ(strip_->thumbnail(1)->x(), before);
    // With items present, paging shows no prompt of any kind.
    EXPECT_TRUE(prompts_.entries().empty());
}
