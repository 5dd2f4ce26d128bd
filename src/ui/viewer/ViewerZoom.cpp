// The zoom commands, the zoom bar that slides down from the top of the picture area, and
// dragging the picture around.
#include "Viewer.h"

#include "DisplayText.h"
#include "FrmQuanPin.h"
#include "ZoomBar.h"

#include "PictureArea.h"
#include "core/workset/WorkingSet.h"
#include "ui/common/Canvas.h"
#include "ui/common/PictureControls.h"
#include "ui/common/WindowServices.h"
#include "ui/lyrics/LyricsPage.h"
#include "ui/workset/ListPanel.h"

#include <QMouseEvent>

namespace lyalbum::ui {

namespace {

// Each zoomTimer tick moves the bar 5 pixels; from its parked top of -37 it takes 8 ticks, the
// last clamped to 0 (-32, -27, … -2, then 3 becomes 0).
constexpr int kZoomBarStep = 5;
const QColor kPlayLineRed(250, 0, 2);

} // namespace

void Viewer::zoomOut() {
    zoomCommand(ZoomCommand::Out);
}
void Viewer::zoomFit() {
    zoomCommand(ZoomCommand::Fit);
}
void Viewer::zoomActualSize() {
    zoomCommand(ZoomCommand::ActualSize);
}
void Viewer::zoomIn() {
    zoomCommand(ZoomCommand::In);
}

// Applies the plan's during state while showSelectedItem redraws, then switches to the after
// state, so the redraw sees the intermediate zoom.
void Viewer::zoomCommand(ZoomCommand command) {
    // The actual size is the selected photo's own, whatever was measured since it was shown.
    const int selected = list_.currentRow() + 1;
    // lastPictureSize can be overwritten by other decodes, such as those drawn in full screen, so
    // the size kept when the photo was shown is preferred for it.
    const QSize picture = selected == shownPhoto_ ? shownPhotoSize_ : set_.lastPictureSize();
    const ZoomPlan plan = planZoom(zoom_, command, picture, area_.size());
    zoom_ = plan.during;
    if (plan.redisplay)
        showSelectedItem();
    zoom_ = plan.after;
}

void Viewer::resetZoom() {
    // Clears the zoom, full-screen flag, shown photo and any pending decode together, so a late
    // arrival finds no wait to match.
    zoom_ = ZoomState{};
    fullScreen_ = false;
    shownPhoto_ = 0;
    shownPhotoSize_ = QSize();
    awaitedPhoto_.reset();
    if (frmQuanPin_)
        frmQuanPin_->close();
}

void Viewer::parkZoomBar() {
    // Centres the bar horizontally with its top at minus its height, just out of view;
    // slideZoomBar brings it down from there.
    area_.zoomBar().move((area_.width() - area_.zoomBar().width()) / 2, -area_.zoomBar().height());
}

void Viewer::hideZoomBar() {
    area_.zoomBar().hide();
    parkZoomBar();
}

void Viewer::slideZoomBar() {
    int top = area_.zoomBar().y() + kZoomBarStep;
    // Once the bar reaches the area's top edge, it is clamped there and the timer stops.
    if (top > 0) {
        top = 0;
        timerZoom_->stop();
    }
    area_.zoomBar().move(area_.zoomBar().x(), top);
}

bool Viewer::selectedIsPhoto() const {
    const QString selected = list_.currentRowText();
    return !selected.isEmpty() && isPhotoRow(selected);
}

// y is in the area's coordinates: below the bar's height the bar is hidden and parked, above it a
// hidden bar starts sliding in with its highlight frame off.
void Viewer::pointerOverArea(int y) {
    if (slideshowRunning() || !selectedIsPhoto())
        return;
    if (y >= area_.zoomBar().height()) {
        hideZoomBar();
    } else if (area_.zoomBar().isHidden()) {
        timerZoom_->start();
        area_.zoomBar().show();
        area_.zoomBar().SP2->hide();
    }
    area_.zoomBar().raise();
}

bool Viewer::pictureEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            dragging_ = true;
            anchor_ = QPointF(mouse->position().x(), qRound(mouse->position().y()));
        }
        break;
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        Canvas& picture = area_.picture();
        area_.setPlayLineColour(kPlayLineRed);
        if (dragging_) {
            // The offset is taken from the pointer's position inside the picture, which moves
            // along with it, so the anchor needs no update during a drag.
            const QPointF moved = mouse->position() - anchor_;
            picture.move(picture.pos() + moved.toPoint());
        }
        if (!slideshowRunning()) {
            services_.highlight.hideToolbarHighlight();
            // Adds the picture's top so that pointerOverArea gets the area's coordinates, even
            // when the picture has been dragged.
            pointerOverArea(picture.y() + qRound(mouse->position().y()));
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        dragging_ = false;
        break;
    case QEvent::MouseButtonDblClick:
        // During a slideshow the next photo opens the full-screen window.
        if (slideshowRunning())
            fullScreen_ = true;
        break;
    default:
        break;
    }
    // Every event is passed on, so the picture still gets its own handling.
    return false;
}

bool Viewer::areaEvent(QEvent* event) {
    if (event->type() == QEvent::MouseMove && !slideshowRunning()) {
        services_.highlight.hideToolbarHighlight();
        pointerOverArea(qRound(static_cast<QMouseEvent*>(event)->position().y()));
    }
    return false;
}

} // namespace lyalbum::ui
