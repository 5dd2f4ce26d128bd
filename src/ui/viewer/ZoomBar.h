#pragma once
// The zoom bar PicZoom: a small bar that slides down from the top edge of the picture area. Four
// transparent labels on it are the buttons (lblA zoom out, LblB fit, lblD actual size, lblC zoom
// in); lbl_Zoom shows the ratio and lblPicSize the size of the picture box. SP2 frames the button
// under the pointer.

#include "ZoomState.h"

#include <QWidget>

#include <array>

class QLabel;

namespace lyalbum::ui {

class HighlightFrame;

class ZoomBar : public QWidget {
    Q_OBJECT
public:
    explicit ZoomBar(QWidget* parent = nullptr);

    QLabel* lblA = nullptr;
    QLabel* LblB = nullptr;
    QLabel* lblD = nullptr;
    QLabel* lblC = nullptr;
    QLabel* lbl_Zoom = nullptr;
    QLabel* lblPicSize = nullptr;
    HighlightFrame* SP2 = nullptr;

    // The button that runs a command, for tests and the keys.
    QLabel* button(ZoomCommand command) const;

Q_SIGNALS:
    void commandChosen(ZoomCommand command);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::array<QLabel*, 4> buttons_{}; // left to right: out, fit, actual size, in
};

} // namespace lyalbum::ui
