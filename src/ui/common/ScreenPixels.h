#pragma once
// A screen's size in the pixels it really has, as the user knows it ("2560 x 1600"). At a
// fractional scale Qt keeps the screen's size in logical pixels, rounded: 2560 at 1.5 is 1707, and
// 1707 × 1.5 is 2560.5, which rounds to a screen that does not exist.

#include <QSize>

class QScreen;

namespace lyalbum::ui {

// The physical size that a logical size at this scale came from. Either whole number next to
// logical × ratio may be it; screens have even sides, so the even one is taken.
QSize physicalScreenSize(QSize logical, qreal ratio);
QSize physicalScreenSize(const QScreen& screen);

} // namespace lyalbum::ui
