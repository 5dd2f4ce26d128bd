#pragma once
// The keyboard focus made visible in the window's own look: a dotted line in the highlight colour
// around the control (or the part of it) that keys now act on.

#include <QRect>
#include <QWidget>

#include <functional>

class QPainter;

namespace lyalbum::ui {

// Draws the ring just inside place.
void drawFocusRing(QPainter& painter, const QRect& place, const QPalette& palette);

// A ring drawn over owner while it has the keyboard's focus, for controls that paint themselves
// and have children of their own. It shows only for focus that came from the keyboard (Tab, a
// shortcut, the program), not after a click, as desktops show focus.
class FocusRing : public QWidget {
public:
    // place: where on owner the ring goes (the whole owner when empty), asked again on every
    // change of focus, size or refresh().
    explicit FocusRing(QWidget& owner, std::function<QRect()> place = {});

    // The place has changed (another zone of the owner has the keys).
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget& owner_;
    std::function<QRect()> place_;
    bool fromKeyboard_ = false;
};

} // namespace lyalbum::ui
