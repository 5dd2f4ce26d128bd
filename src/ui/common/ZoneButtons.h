#pragma once
// A picture whose zones act as buttons (the toolbar PicBack, the window-button strip PicMM): for a
// screen reader the picture becomes a tool bar and each zone a button of its own, named by the
// tooltip the zone shows, with a press action that does what a click on it does.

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

// The zones of picture for screen readers, given once, before anything asks for the picture's
// accessibility; kept until the picture goes.
void offerZonesToScreenReaders(QWidget& picture, std::vector<ZoneButton> zones);

} // namespace lyalbum::ui
