#include "ui/common/ScreenPixels.h"

#include <gtest/gtest.h>

using lyalbum::ui::physicalScreenSize;

// The make dialog said "2561像素 x 1800像素" on a 2560 × 1600 screen at 1.5.
TEST(ScreenPixels, ALogicalScreenSizeGivesTheScreensOwnPixelsAtEveryScale) {
    const struct {
        QSize physical;
        qreal ratio;
    } screens[] = {
        {{2560, 1600}, 1.5}, {{2560, 1440}, 1.25}, {{1366, 768}, 1.25},  {{1920, 1080}, 1.75},
        {{3840, 2160}, 1.5}, {{2880, 1800}, 1.75}, {{1920, 1200}, 1.0},  {{3840, 2160}, 2.0},
        {{2256, 1504}, 1.5}, {{1600, 900}, 1.25},  {{3000, 2000}, 1.75}, {{2736, 1824}, 2.25},
    };
    for (const auto& s : screens) {
        // What Qt keeps: the physical size divided by the scale, rounded.
        const QSize logical(qRound(s.physical.width() / s.ratio), qRound(s.physical.height() / s.ratio));
        EXPECT_EQ(physicalScreenSize(logical, s.ratio), s.physical)
            << s.physical.width() << "x" << s.physical.height() << " at " << s.ratio;
    }
}
