// The tray icon: left click brings the window back in its normal state, the menu is the one the
// caller gave, and the icon goes away when removed or destroyed.

#include "ui/shell/TrayIcon.h"

#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>

#include <gtest/gtest.h>

namespace lyalbum::ui {
namespace {

// Emitting activated() directly stands in for a click, so no real notification area is needed.
// Only Trigger (a left click) calls the callback: the count stays at one after the Context,
// MiddleClick and Unknown reasons.
TEST(TrayIconTest, LeftClickShowsTheWindowOtherClicksDoNot) {
    QMenu menu;
    int shown = 0;
    TrayIcon tray(QIcon(":/lyalbum/lyalbum.ico"), kTrayToolTip, &menu, [&shown] { ++shown; });
    QSystemTrayIcon* icon = tray.systemTrayIcon();
    Q_EMIT icon->activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(shown, 1);
    for (const auto reason :
         {QSystemTrayIcon::Context, QSystemTrayIcon::MiddleClick, QSystemTrayIcon::Unknown})
        Q_EMIT icon->activated(reason);
    EXPECT_EQ(shown, 1);
    // What the notification area shows: the program's icon, its tooltip, and the caller's menu.
    EXPECT_EQ(icon->contextMenu(), &menu);
    EXPECT_EQ(icon->toolTip(), "岚影音乐电子相册，声色尽享");
    EXPECT_EQ(tray.toolTip(), icon->toolTip());
    // The icon is drawn at 16 × 16 and must have more than 16 × 16 / 4 = 64 of its 256 pixels not
    // fully transparent, so a blank or missing picture fails.
    const QImage picture = icon->icon().pixmap(16, 16).toImage();
    ASSERT_FALSE(picture.isNull()) << "the program's icon is missing from the resources";
    int opaque = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            opaque += qAlpha(picture.pixel(x, y)) > 0;
    EXPECT_GT(opaque, 16 * 16 / 4);
}

// The window is maximised and then hidden before the click, so the callback has to bring back both
// its visibility and its normal state.
TEST(TrayIconTest, ALeftClickBringsAHiddenWindowBack) {
    QMenu menu;
    QWidget window;
    window.resize(300, 200);
    window.showMaximized();
    window.hide();
    TrayIcon tray(QIcon(":/lyalbum/lyalbum.ico"), kTrayToolTip, &menu,
                  [&window] { showWindowNormal(&window); });
    Q_EMIT tray.systemTrayIcon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowState(), Qt::WindowNoState);
}

TEST(TrayIconTest, RemovedOnRequestAndOnDestruction) {
    QMenu menu;
    // Held in a unique_ptr so the TrayIcon can be destroyed part-way through the test with
    // reset().
    auto tray = std::make_unique<TrayIcon>(QIcon(":/lyalbum/lyalbum.ico"), kTrayToolTip, &menu, [] {});
    // The QPointer turns null once the QSystemTrayIcon is deleted, which shows that destroying the
    // TrayIcon takes its icon with it.
    QPointer<QSystemTrayIcon> icon = tray->systemTrayIcon();
    tray->show();
    EXPECT_TRUE(tray->isShown());
    EXPECT_TRUE(icon->isVisible());
    tray->remove();
    EXPECT_FALSE(tray->isShown());
    EXPECT_FALSE(icon->isVisible());
    // The icon is shown again before reset(), so destruction is checked on a visible icon and not
    // on one already removed.
    tray->show();
    tray.reset();
    EXPECT_TRUE(icon.isNull());
}

// Each of the maximised, minimised and normal states is hidden and then restored to WindowNoState.
TEST(TrayIconTest, ShowWindowNormalBringsBackAHiddenMaximisedWindow) {
    for (const Qt::WindowStates state :
         {Qt::WindowStates(Qt::WindowMaximized), Qt::WindowStates(Qt::WindowMinimized),
          Qt::WindowStates(Qt::WindowNoState)}) {
        QWidget window;
        window.resize(300, 200);
        window.setWindowState(state);
        window.show();
        window.hide();
        showWindowNormal(&window);
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.windowState(), Qt::WindowNoState) << int(state);
    }
    showWindowNormal(nullptr); // harmless
}

} // namespace
} // namespace lyalbum::ui
