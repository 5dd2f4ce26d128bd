#pragma once
// Pictures whose zones act as buttons (the toolbar PicBack, the window-button strip PicMM) and
// pictures that are one button (the reorder buttons), for the keyboard and for screen readers.
// The keyboard: Tab stops once at the picture; the arrows, Home and End choose a zone, shown by
// the focus ring; Space or Enter presses it. A screen reader sees a tool bar whose zones are
// buttons of their own, named by the tooltip the zone shows, with a press action that does what a
// click on it does.

#include <QRect>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace lyalbum::ui {

struct ZoneButton {
    std::function<QRect()> rect;   // in the picture's coordinates
    std::function<QString()> name; // what a screen reader says
    std::function<void()> press;   // what a click on it does
};

// The zones of picture as buttons, given once, before anything asks for the picture's
// accessibility (setting its accessible name asks); kept until the picture goes.
void offerZonesAsButtons(QWidget& picture, std::vector<ZoneButton> zones);

// The whole of picture as one button (its rect is not asked).
void offerAsButton(QWidget& picture, std::function<QString()> name, std::function<void()> press);

// The zone the keys act on in a picture given above; -1 for any other widget.
int keyboardZone(const QWidget& picture);

} // namespace lyalbum::ui
