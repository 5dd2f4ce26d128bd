// Zones of the toolbar and the window-button strip, boundaries included, and what hovering shows.
#include "ui/mainwindow/Toolbar.h"

#include <gtest/gtest.h>

namespace lyalbum::ui {
namespace {

TEST(Toolbar, ZoneIsTheWholePartOfXOverAFifteenth) {
    // 750 pixels make zones of exactly 50, so every boundary is a whole number.
    const struct {
        double x;
        int zone;
    } cases[] = {
        {0, 0},   {49.99, 0}, {50, 1},    {99.99, 1}, {100, 2},     {300, 6},  {349.99, 6},
        {400, 8}, {450, 9},   {499.9, 9}, {500, 10},  {749.99, 14}, {750, 15},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toolbarZone(c.x, 750), c.zone) << "x = " << c.x;

    // The shipped toolbar is 751 wide: zones of 50.0666… pixels.
    const double w = 751;
    EXPECT_EQ(toolbarZone(50, w), 0);
    EXPECT_EQ(toolbarZone(50.07, w), 1);
    EXPECT_EQ(toolbarZone(50.1, w), 1);
    EXPECT_EQ(toolbarZone(750.99, w), 14);
    EXPECT_EQ(toolbarZone(751, w), 15);
    EXPECT_EQ(toolbarZone(10, 0), kToolbarZoneCount); // a toolbar without width has no zones
}

TEST(Toolbar, StripZonesLeaveTheirBoundariesToNone) {
    // The boundaries lie at a third and two thirds, worked out by hand: 0.33 × w and 0.67 × w.
    const struct { double w, left, right; } strips[] = {{100, 33, 67}, {200, 66, 134}};
    for (const auto& [w, left, right] : strips) {
        EXPECT_EQ(stripZone(0, w), StripZone::Minimise);
        EXPECT_EQ(stripZone(left - 0.01, w), StripZone::Minimise);
        EXPECT_EQ(stripZone(left, w), StripZone::None);
        EXPECT_EQ(stripZone(left + 0.01, w), StripZone::SwitchState);
        EXPECT_EQ(stripZone(right - 0.01, w), StripZone::SwitchState);
        EXPECT_EQ(stripZone(right, w), StripZone::None);
        EXPECT_EQ(stripZone(right + 0.01, w), StripZone::Exit);
        EXPECT_EQ(stripZone(w - 1, w), StripZone::Exit);
    }
    EXPECT_EQ(stripTooltip(StripZone::Minimise), QStringLiteral("最小化窗口"));
    EXPECT_EQ(stripTooltip(StripZone::SwitchState), QStringLiteral("切换窗口类型"));
    EXPECT_EQ(stripTooltip(StripZone::Exit), QStringLiteral("退出!"));
    EXPECT_TRUE(stripTooltip(StripZone::None).isEmpty());
}

TEST(Toolbar, TheExitQuestionIsTitledWithTheExecutablesName) {
    EXPECT_EQ(exitConfirmTitle(QStringLiteral("/usr/bin/lyalbum")), QStringLiteral("<<lyalbum>>请您确认"));
    EXPECT_EQ(exitConfirmTitle(QStringLiteral("/opt/岚影/岚影相册.bin")),
              QStringLiteral("<<岚影相册>>请您确认"));
    EXPECT_EQ(exitConfirmTitle(QStringLiteral("/opt/a.b/lyalbum.1.x")),
              QStringLiteral("<<lyalbum.1>>请您确认"));
}

TEST(Toolbar, HoverShowsTooltipAndMovesTheHighlightIntoTheZone) {
    const double w = 751;
    const struct {
        int zone;
        const char16_t* tooltip;
        int highlightX; // 7 pixels into the zone: zone × 751 / 15 + 7, whole pixels
    } cases[] = {
        {0, u"选照片(音乐等)放入相册...", 7},
        {1, u"制作(加密)相册！", 57},
        {2, u"打开电子相册...", 107},
        {3, u"清空所有的照片(音乐等)...", 157},
        {4, u"从相册中抽出所有照片(音乐等)！", 207},
        {6, u"幻灯轮播/停止", 307},
        {7, u"工具与个性设置", 357},
        {9, u"帮助！", 457},
    };
    for (const auto& c : cases) {
        const ToolbarHover hover = toolbarHover(c.zone, w, false, std::nullopt);
        EXPECT_EQ(hover.tooltip, QString::fromUtf16(c.tooltip)) << c.zone;
        EXPECT_TRUE(hover.highlightShown);
        ASSERT_TRUE(hover.highlightAt);
        EXPECT_EQ(*hover.highlightAt, QPoint(c.highlightX, 5)) << c.zone;
    }

    // Zone 5 names the selected item.
    EXPECT_EQ(toolbarHover(5, w, false, std::nullopt).tooltip,
              QStringLiteral("抽出当前选中的照片(音乐等)！"));
    EXPECT_EQ(toolbarHover(5, w, false, QStringLiteral("a)b.jpg")).tooltip,
              QStringLiteral("抽出照片(音乐等)a)b.jpg！"));

    // Zones without a command: no tooltip, no highlight.
    for (int zone : {8, 10, 14, 15}) {
        const ToolbarHover hover = toolbarHover(zone, w, false, std::nullopt);
        EXPECT_TRUE(hover.tooltip.isEmpty()) << zone;
        EXPECT_FALSE(hover.highlightShown) << zone;
        EXPECT_FALSE(hover.highlightAt) << zone;
    }
}

TEST(Toolbar, DuringASlideshowOnlyTheSlideshowZoneResponds) {
    const double w = 751;
    for (int zone = 0; zone < kToolbarZoneCount; ++zone) {
        const ToolbarHover hover = toolbarHover(zone, w, true, QStringLiteral("x.jpg"));
        if (zone == ZoneSlideshow) {
            EXPECT_EQ(hover.tooltip, QStringLiteral("幻灯轮播/停止"));
            EXPECT_EQ(hover.highlightAt, QPoint(307, 5));
        } else {
            EXPECT_TRUE(hover.tooltip.isEmpty()) << zone;
            EXPECT_FALSE(hover.highlightAt) << zone;
        }
        // The highlight stays on the slideshow zone wherever the pointer is.
        EXPECT_TRUE(hover.highlightShown) << zone;
        EXPECT_EQ(toolbarPressActs(zone, true), zone == ZoneSlideshow) << zone;
        EXPECT_TRUE(toolbarPressActs(zone, false)) << zone;
    }
}

} // namespace
} // namespace lyalbum::ui
