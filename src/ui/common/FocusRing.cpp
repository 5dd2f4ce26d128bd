/*
 * Draws a dotted focus ring and keeps a child ring widget in step with its owner's focus. The ring
 * watches the owner through an event filter: FocusIn records whether a mouse click gave the focus.
 * FocusIn, FocusOut, Resize and mouse presses then call refresh(), which shows the ring only while
 * the owner has focus that did not come from the mouse.
 */
#include "FocusRing.h"

#include <QEvent>
#include <QFocusEvent>
#include <QPainter>

namespace lyalbum::ui {

void drawFocusRing(QPainter& painter, const QRect& place, const QPalette& palette) {
    painter.save();
    painter.setPen(QPen(palette.color(QPalette::Highlight), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    // Shrunk by one because a one-pixel pen on a QRect covers its right and bottom edges: a 100×20
    // place is drawn on columns 0–99 and rows 0–19.
    painter.drawRect(place.adjusted(0, 0, -1, -1));
    painter.restore();
}

FocusRing::FocusRing(QWidget& owner, std::function<QRect()> place)
    : QWidget(&owner), owner_(owner), place_(std::move(place)) {
    setObjectName(QStringLiteral("focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    owner.installEventFilter(this);
}

void FocusRing::refresh() {
    const bool shown = owner_.hasFocus() && fromKeyboard_;
    if (shown) {
        const QRect place = place_ ? place_() : QRect();
        setGeometry(place.isEmpty() ? owner_.rect() : place);
        // Raised above the owner's other children, so they do not cover it.
        raise();
    }
    setVisible(shown);
    update();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &owner_)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        fromKeyboard_ = static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason;
        refresh();
        break;
    case QEvent::FocusOut:
    case QEvent::Resize:
        refresh();
        break;
    case QEvent::MouseButtonPress:
        // A click takes the ring away, as it does on the desktop's own controls.
        fromKeyboard_ = false;
        refresh();
        break;
    default:
        break;
    }
    // Never consumes an event: the owner still gets every one.
    return false;
}

void FocusRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawFocusRing(painter, rect(), owner_.palette());
}

} // namespace lyalbum::ui
