#include "ScreenPixels.h"

#include <QScreen>

#include <cmath>

namespace lyalbum::ui {

namespace {

int physicalSide(int logical, qreal ratio) {
    const qreal exact = logical * ratio;
    const int below = static_cast<int>(std::floor(exact));
    const int above = static_cast<int>(std::ceil(exact));
    if (below == above)
        return below;
    // Both round back to the logical side when the ratio is above 1; the even one is the screen's.
    const bool belowFits = qRound(below / ratio) == logical;
    const bool aboveFits = qRound(above / ratio) == logical;
    if (belowFits && aboveFits)
        return below % 2 == 0 ? below : above;
    return aboveFits && !belowFits ? above : below;
}

} // namespace

QSize physicalScreenSize(QSize logical, qreal ratio) {
    if (ratio <= 0)
        return logical;
    return {physicalSide(logical.width(), ratio), physicalSide(logical.height(), ratio)};
}

QSize physicalScreenSize(const QScreen& screen) {
    return physicalScreenSize(screen.geometry().size(), screen.devicePixelRatio());
}

} // namespace lyalbum::ui
