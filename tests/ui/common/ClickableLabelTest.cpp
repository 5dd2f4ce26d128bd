// Labels used as buttons: clicked on a left click inside, the hand only while no button is down.

#include "ui/common/ClickableLabel.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace lyalbum::ui {
namespace {

class ClickableLabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        label.resize(80, 20);
        label.show();
    }
    ClickableLabel label{"不再提示"};
};

TEST_F(ClickableLabelTest, ClicksOnlyOnALeftReleaseInside) {
    QSignalSpy clicked(&label, &ClickableLabel::clicked);
    QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicked.count(), 1);
    QTest::mouseClick(&label, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicked.count(), 1);
    // Pressed inside, let go outside: no click, as with a button.
    QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(200, 10));
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(ClickableLabelTest, DoubleClickIsSignalled) {
    QSignalSpy doubled(&label, &ClickableLabel::doubleClicked);
    QTest::mouseDClick(&label, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(doubled.count(), 1);
}

TEST_F(ClickableLabelTest, ShowsTheHandOnlyWhileNoButtonIsDown) {
    EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
    QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(label.cursor().shape(), Qt::ArrowCursor);
    QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(ClickableLabel().cursor().shape(), Qt::PointingHandCursor);
}

// A screen reader sees a button it can press, named by what the eye reads: the accessible name,
// else the tooltip's words, else the label's own text.
TEST_F(ClickableLabelTest, ScreenReadersSeeANamedButtonTheyCanPress) {
    QAccessibleInterface* seen = QAccessible::queryAccessibleInterface(&label);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->role(), QAccessible::Button);
    EXPECT_EQ(seen->text(QAccessible::Name), u"不再提示");
    label.setToolTip(QStringLiteral("<b>暂停</b>"));
    EXPECT_EQ(seen->text(QAccessible::Name), u"暂停");
    label.setAccessibleName(QStringLiteral("播放/暂停"));
    EXPECT_EQ(seen->text(QAccessible::Name), u"播放/暂停");

    QAccessibleActionInterface* actions = seen->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    QSignalSpy clicked(&label, &ClickableLabel::clicked);
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicked.count(), 0) << "pressed after the reader has its answer";
    EXPECT_TRUE(clicked.wait(1000));
    EXPECT_EQ(clicked.count(), 1);
    label.setEnabled(false);
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    EXPECT_EQ(clicked.count(), 1) << "a disabled one is not pressed";
}

} // namespace
} // namespace lyalbum::ui
