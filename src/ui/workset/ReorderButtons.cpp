/*
 * Creates four picture buttons straight on the given window, in the order top, up, down, bottom,
 * and reports a left-button release, or the activation set up through offerAsButton, as pressed
 * with the button's index. The tool-tip text is asked of toolTipSource_ each time a tip is about
 * to show, so it can name the row selected at that moment. place, setVisible and tabStops act on
 * all four together.
 */
#include "ReorderButtons.h"

#include "ui/common/PictureControls.h"
#include "ui/common/Pictures.h"
#include "ui/common/PlainText.h"
#include "ui/common/ZoneButtons.h"

#include <QEvent>
#include <QMouseEvent>

namespace lyalbum::ui {

ReorderButtons::ReorderButtons(QWidget* window) : QObject(window) {
    using pictures::Picture;
    const std::array<Picture, 4> moves = {Picture::MoveTop, Picture::MoveUp, Picture::MoveDown,
                                          Picture::MoveBottom};
    for (std::size_t i = 0; i < CmdUpDown.size(); ++i) {
        CmdUpDown[i] = new PictureBox(window);
        // All four buttons share this object name.
        CmdUpDown[i]->setObjectName(QStringLiteral("CmdUpDown"));
        CmdUpDown[i]->setPicture(pictures::pixmap(moves[i]));
        CmdUpDown[i]->setCursor(Qt::PointingHandCursor);
        CmdUpDown[i]->installEventFilter(this);
        connect(CmdUpDown[i], &PictureBox::released, this, [this, i](QMouseEvent* event) {
            // Releases of other mouse buttons are ignored.
            if (event->button() == Qt::LeftButton)
                Q_EMIT pressed(int(i));
        });
        offerAsButton(
            *CmdUpDown[i], [this, i] { return toolTipSource_ ? toolTipSource_(int(i)) : QString(); },
            [this, i] { Q_EMIT pressed(int(i)); });
    }
}

void ReorderButtons::place(const std::array<QRect, 4>& areas) {
    for (std::size_t i = 0; i < CmdUpDown.size(); ++i)
        CmdUpDown[i]->setGeometry(areas[i]);
}

std::array<QWidget*, 4> ReorderButtons::tabStops() const {
    return {CmdUpDown[0], CmdUpDown[1], CmdUpDown[2], CmdUpDown[3]};
}

void ReorderButtons::setVisible(bool visible) {
    for (PictureBox* button : CmdUpDown)
        button->setVisible(visible);
}

bool ReorderButtons::eventFilter(QObject* watched, QEvent* event) {
    // Only tool-tip events matter, and only once a source is set.
    if (event->type() != QEvent::ToolTip || !toolTipSource_)
        return false;
    for (std::size_t i = 0; i < CmdUpDown.size(); ++i) {
        if (watched == CmdUpDown[i])
            setPlainToolTip(*CmdUpDown[i], toolTipSource_(int(i)));
    }
    // The filter only refreshes the text and returns false, so the button goes on to handle the
    // tool-tip event itself.
    return false;
}

} // namespace lyalbum::ui
