// The zoom commands, the zoom bar that slides down from the top of the picture area, and
// dragging the picture around.
#include "Viewer.h"

#include "DisplayText.h"
#include "FrmQuanPin.h"
#include "ZoomBar.h"

#include "ui/common/Canvas.h"
#include "ui/common/ClickableLabel.h"
#include "ui/mainwindow/FrmMain.h"
#include "ui/mainwindow/PictureControls.h"

#include <QListWidget>
#include <QMouseEvent>

namespace lyalbum::ui {

namespace {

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

void Viewer::zoomCommand(ZoomCommand command) {
    // The actual size is the selected photo's own, whatever was measured since it was shown.
    const int selected = window_.List_LST->currentRow() + 1;
    const QSize picture = selected == shownPhoto_ ? shownPhotoSize_ : window_.workingSet().lastPictureSize();
    const ZoomPlan plan = planZoom(zoom_, command, picture, window_.PicK_ShowMe->size());
    zoom_ = plan.during;
    if (plan.redisplay)
        showSelectedItem();
    zoom_ = plan.after;
}

void Viewer::resetZoom() {
    zoom_ = ZoomState{};
    fullScreen_ = false;
    shownPhoto_ = 0;
    shownPhotoSize_ = QSize();
    if (frmQuanPin_)
        frmQuanPin_->close();
}

void Viewer::parkZoomBar() {
    PicZoom->move((window_.PicK_ShowMe->width() - PicZoom->width()) / 2, -PicZoom->height());
}

void Viewer::hideZoomBar() {
    PicZoom->hide();
    parkZoomBar();
}

void Viewer::slideZoomBar() {
    int top = PicZoom->y() + kZoomBarStep;
    if (top > 0) {
        top = 0;
        timerZoom_->stop();
    }
    PicZoom->move(PicZoom->x(), top);
}

bool Viewer::selectedIsPhoto() const {
    const QListWidgetItem* selected = window_.List_LST->currentItem();
    return selected && isPhotoRow(selected->text());
}

void Viewer::pointerOverArea(int y) {
    if (slideshowRunning() || !selectedIsPhoto())
        return;
    if (y >= PicZoom->height()) {
        hideZoomBar();
    } else if (PicZoom->isHidden()) {
        timerZoom_->start();
        PicZoom->show();
        PicZoom->SP2->hide();
    }
    PicZoom->raise();
}

bool Viewer::pictureEvent(QEvent* event) {
    Canvas& picture = *window_.PicShowMe;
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
        QPalette red = window_.lbl_playMp3->palette();
        red.setColor(QPalette::WindowText, kPlayLineRed);
        window_.lbl_playMp3->setPalette(red);
        if (dragging_) {
            const QPointF moved = mouse->position() - anchor_;
            picture.move(picture.pos() + moved.toPoint());
        }
        if (!slideshowRunning()) {
            window_.SP1->hide();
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
    return false;
}

bool Viewer::areaEvent(QEvent* event) {
    if (event->type() == QEvent::MouseMove && !slideshowRunning()) {
        window_.SP1->hide();
        pointerOverArea(qRound(static_cast<QMouseEvent*>(event)->position().y()));
    }
    return false;
}

} // namespace lyalbum::ui
