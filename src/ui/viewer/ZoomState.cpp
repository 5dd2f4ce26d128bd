/*
 * Does the zoom arithmetic as plain functions of values: steps become ratios, ratios become
 * captions and boxes centred on the picture area, and each zoom command becomes a plan. planZoom
 * takes the state by value and returns two states: the caller applies `during`, redisplays only
 * when `redisplay` is set, then keeps `after`. Steps at or below 0 change the ratio by fifths and
 * stop at kLowestZoomStep; steps above 0 change it by halves.
 */
#include "ZoomState.h"

#include "core/common/VbNumber.h"

#include <algorithm>

namespace lyalbum::ui {

namespace {

int whole(double value) {
    return static_cast<int>(roundHalfEven(value));
}

// Half of a difference: the difference rounded, then halved truncating toward zero.
int halfOf(double difference) {
    // Example: an area 101 wide at ratio 0.2 gives a width of 20.2, a difference of 80.8, rounded
    // to 81, halved to 40.
    return whole(difference) / 2;
}

} // namespace

double zoomRatio(int step) {
    // Steps below the lowest are clamped: step −6 gives 0.2, the same as −4; step 3 gives 2.5.
    if (step <= 0)
        return std::max(step, kLowestZoomStep) * 0.2 + 1.0;
    return step / 2.0 + 1.0;
}

QString zoomCaption(double ratio) {
    // 0.6 × 100 is 60.000000000000007 in binary: 12 digits print what the user means.
    return QString::number(ratio * 100.0, 'g', 12) + QStringLiteral("%,");
}

QRect displayBox(QSize area, double ratio) {
    const double width = area.width() * ratio;
    const double height = area.height() * ratio;
    // At ratio 1.5 on a 400 × 300 area the box is 600 × 450 at (−100, −75), so it overhangs the
    // area equally on every side.
    return QRect(halfOf(area.width() - width), halfOf(area.height() - height), whole(width), whole(height));
}

QRect actualSizeBox(QSize area, QSize picture, QSize limit) {
    // Only with a non-empty limit and a picture longer than it on some side: 4000 × 3000 with a
    // 1920 × 1080 limit becomes 1440 × 1080.
    if (!limit.isEmpty() && (picture.width() > limit.width() || picture.height() > limit.height()))
        picture = picture.scaled(limit, Qt::KeepAspectRatio);
    return QRect(halfOf(area.width() - picture.width()), halfOf(area.height() - picture.height()),
                 picture.width(), picture.height());
}

int actualSizeStep(QSize picture, QSize area) {
    if (area.width() <= 0 || area.height() <= 0)
        return 0;
    const double byHeight = static_cast<double>(picture.height()) / area.height();
    const double byWidth = static_cast<double>(picture.width()) / area.width();
    // The larger of the two scale factors wins, and the step inverts step / 2 + 1: 1200 × 900 in
    // 800 × 600 gives 1.5, so step 1.
    const double b = byHeight >= byWidth ? byHeight : byWidth;
    return whole((b - 1.0) * 2.0);
}

ZoomPlan planZoom(ZoomState state, ZoomCommand command, QSize picture, QSize area) {
    ZoomPlan plan;
    switch (command) {
    case ZoomCommand::Out:
        state.step -= 1;
        state.keepZoom = true;
        state.actualSize = false;
        // Below the lowest step the step is put back and nothing is redrawn, though `during` still
        // carries keepZoom.
        if (state.step >= kLowestZoomStep) {
            plan.redisplay = true;
        } else {
            state.step = kLowestZoomStep;
        }
        plan.during = state;
        // keepZoom holds only for the redisplay; Fit, unlike Out and In, leaves it set in `after`
        // too.
        state.keepZoom = false;
        break;
    case ZoomCommand::Fit:
        state.keepZoom = true;
        state.actualSize = false;
        state.step = 0;
        plan.redisplay = true;
        plan.during = state;
        break;
    case ZoomCommand::In: {
        const QRect next = displayBox(area, zoomRatio(state.step + 1));
        // Example: a 1000 × 800 area at step 14 would reach ratio 8.5, an 8500-pixel side, so the
        // state is left as it was and nothing is redrawn.
        if (std::max(next.width(), next.height()) > kLargestBoxSide) {
            plan.during = state;
            break;
        }
        state.step += 1;
        state.keepZoom = true;
        state.actualSize = false;
        plan.redisplay = true;
        plan.during = state;
        state.keepZoom = false;
        break;
    }
    case ZoomCommand::ActualSize:
        state.step = actualSizeStep(picture, area);
        state.actualSize = true;
        state.keepZoom = false;
        plan.redisplay = true;
        plan.during = state;
        // actualSize is set only in `during`, for the one redisplay.
        state.actualSize = false;
        break;
    }
    plan.after = state;
    return plan;
}

} // namespace lyalbum::ui
