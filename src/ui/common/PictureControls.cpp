/*
 * PictureBox paints its pixmap once at the top-left or tiled, and turns every mouse press, move,
 * release and double-click into a signal, accepting the event so the parent never gets it.
 * HighlightFrame draws a one-pixel border and lets the mouse pass through. PictureOption paints
 * its icon's On or Off state over the button colour and keeps Tab on the checked option of its
 * group.
 */
#include "PictureControls.h"

#include "FocusRing.h"

#include <QMouseEvent>
#include <QPainter>

namespace lyalbum::ui {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
    // Tracking is on so that moved is emitted for moves with no button held, not only while
    // dragging.
    setMouseTracking(true);
}

void PictureBox::setPicture(const QPixmap& picture) {
    picture_ = picture;
    update();
}

void PictureBox::setTiled(bool tiled) {
    tiled_ = tiled;
    update();
}

void PictureBox::paintEvent(QPaintEvent*) {
    if (picture_.isNull())
        return;
    QPainter painter(this);
    if (tiled_)
        painter.drawTiledPixmap(rect(), picture_);
    else
        painter.drawPixmap(0, 0, picture_);
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    Q_EMIT pressed(event);
    event->accept();
}

void PictureBox::mouseMoveEvent(QMouseEvent* event) {
    Q_EMIT moved(event);
    event->accept();
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    Q_EMIT released(event);
    event->accept();
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent* event) {
    Q_EMIT doubleClicked(event);
    event->accept();
}

HighlightFrame::HighlightFrame(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void HighlightFrame::setBorderColor(const QColor& color) {
    border_ = color;
    update();
}

void HighlightFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(QPen(border_, 1));
    // The half-pixel inset puts the 1-pixel pen on whole pixels inside the widget: for a 41 × 41
    // frame the lines run at 0.5 and 40.5 and cover pixel columns and rows 0 and 40.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

PictureOption::PictureOption(const QIcon& icon, QWidget* parent) : QAbstractButton(parent) {
    setIcon(icon);
    setCheckable(true);
    setAutoExclusive(true);
    // Tab (either way) stops at the checked one only; the arrows move among the options.
    setFocusPolicy(Qt::TabFocus);
    // Each toggle re-checks the focus policy, so unchecking an option drops it out of the tab
    // chain and checking one puts it back in.
    connect(this, &QAbstractButton::toggled, this, &PictureOption::takeTabIfChecked);
}

void PictureOption::takeTabIfChecked() {
    setFocusPolicy(isChecked() ? Qt::TabFocus : Qt::NoFocus);
}

void PictureOption::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    const QIcon::State state = isChecked() ? QIcon::On : QIcon::Off;
    icon().paint(&painter, rect(), Qt::AlignCenter, QIcon::Normal, state);
    if (hasFocus())
        drawFocusRing(painter, rect(), palette());
}

} // namespace lyalbum::ui
