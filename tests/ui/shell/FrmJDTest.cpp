// The progress window: the bar follows the fraction within its frame, a window shown again
// starts empty, and it looks like the toolbar it takes its background from.

#include "ui/shell/FrmJD.h"

#include "ui/common/Pictures.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace lyalbum::ui {
namespace {

int colourDistance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

TEST(FrmJDTest, TheBarIsTheFractionOfItsFrame) {
    FrmJD window;
    const int full = window.barFullWidth();
    ASSERT_GT(full, 250); // 4455 twips less the frame's border
    const struct {
        double fraction;
        int width;
    } cases[] = {
        {0.0, 0},
        {1.0, full},
        {0.5, static_cast<int>(std::lround(full * 0.5))},
        {3.0 / 7.0, static_cast<int>(std::lround(full * 3.0 / 7.0))},
        {1.5, full}, // never past the frame
        {-0.2, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) {
        window.setFraction(c.fraction);
        EXPECT_EQ(window.barWidth(), c.width) << c.fraction;
    }
}

TEST(FrmJDTest, ShownAgainItStartsEmpty) {
    FrmJD window;
    window.setJobName("【我的相册.alb】");
    window.showCentred();
    window.step("正把照片(音乐)装入相册(3/4)...", 0.75);
    EXPECT_EQ(window.caption(), "正把照片(音乐)装入相册(3/4)...");
    EXPECT_EQ(window.jobName(), "【我的相册.alb】");
    EXPECT_GT(window.barWidth(), 0);

    window.hide();
    window.showCentred();
    EXPECT_EQ(window.barWidth(), 0);
    EXPECT_TRUE(window.caption().isEmpty());
    EXPECT_TRUE(window.jobName().isEmpty());
}

TEST(FrmJDTest, IsASmallBorderlessWindowCentredOnTheScreen) {
    FrmJD window;
    window.showCentred();
    EXPECT_EQ(window.size(), QSize(315, 72)); // 4725 × 1080 twips
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window.windowFlags() & Qt::WindowType_Mask, Qt::Tool); // not in the task bar
    EXPECT_FALSE(window.isModal());
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE((window.geometry().center() - screenCentre).manhattanLength(), 1);
}

TEST(FrmJDTest, PaintsTheToolbarsPlainStretchAndAMagentaBar) {
    FrmJD window;
    window.showCentred();
    window.step("正在更改照片(1/2)...", 0.5);
    const QImage shot = window.grab().toImage();

    // Left of the frame, half-way down: the toolbar's colour at half its height.
    const QImage toolbar = pictures::image(pictures::Picture::Toolbar, 1.0);
    const QColor expected(toolbar.pixel(620, 25));
    EXPECT_LE(colourDistance(QColor(shot.pixel(4, 36)), expected), 12);

    // Inside the bar and past its end.
    const int barLeft = 10;
    EXPECT_EQ(QColor(shot.pixel(barLeft + 5, 35)), QColor(250, 15, 255));
    EXPECT_NE(QColor(shot.pixel(barLeft + window.barFullWidth() - 5, 35)), QColor(250, 15, 255));
}

} // namespace
} // namespace lyalbum::ui
