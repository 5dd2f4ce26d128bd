#pragma once
// The zoom of the picture area as plain arithmetic: steps and ratios, the captions of the zoom
// bar, the box the picture is drawn into, and what each zoom command does to the state.

#include <QRect>
#include <QSize>
#include <QString>

namespace lyalbum::ui {

inline constexpr int kLowestZoomStep = -4;
// The picture box is a picture of its own (and a second one while it is redrawn): zooming in stops
// before the box would be longer than this on a side, so that memory stays within bounds.
inline constexpr int kLargestBoxSide = 8192;

struct ZoomState {
    int step = 0;            // −4 … 0 … (no highest step)
    bool keepZoom = false;   // the next display keeps the step, the bar and shows the transition copy
    bool actualSize = false; // set only for the display the actual-size command runs
    bool operator==(const ZoomState&) const = default;
};

enum class ZoomCommand { Out, Fit, ActualSize, In };

// 0.2, 0.4, 0.6, 0.8, 1 for steps −4 … 0; step / 2 + 1 above.
double zoomRatio(int step);
// The ratio text of the bar: "60%," for 0.6, "150%," for 1.5.
QString zoomCaption(double ratio);
inline const QString kActualSizeCaption = QStringLiteral("原大,");

// The picture box for a ratio: the area scaled by ratio about its centre (overhanging it above 1).
QRect displayBox(QSize area, double ratio);
// Where the box goes at actual size: the picture's own size, centred in the area. A picture
// larger than limit (the screen) is fitted whole into limit instead and panned there: no more
// pixels are ever held than the screen can show.
QRect actualSizeBox(QSize area, QSize picture, QSize limit);
// The step the actual-size command leaves behind, so that later commands step on from it.
int actualSizeStep(QSize picture, QSize area);

// What a zoom command does: the state while the redisplay runs (when it runs at all) and after.
// Zooming in past kLargestBoxSide changes nothing.
struct ZoomPlan {
    ZoomState during;
    bool redisplay = false;
    ZoomState after;
};
ZoomPlan planZoom(ZoomState state, ZoomCommand command, QSize picture, QSize area);

} // namespace lyalbum::ui
