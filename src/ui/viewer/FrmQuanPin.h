#pragma once
// The full-screen window FrmQuanPin: borderless, on top, not in the task bar, over the whole
// screen the main window is on; a black picture with the photo's name in red near the bottom.
// A click on the picture pauses or resumes the slideshow, a double-click goes back.

#include <QWidget>

class QLabel;
class QScreen;

namespace lyalbum::ui {

class Canvas;

class FrmQuanPin : public QWidget {
    Q_OBJECT
public:
    explicit FrmQuanPin(QWidget* parent = nullptr);

    // Load: covers the whole of screen; the picture fills the window and the name lies 40 pixels
    // above its bottom. Where the desktop places windows itself (Wayland) the window asks for
    // full screen, the only way a window covers a screen there.
    void coverScreen(QScreen* screen);
    void coverScreen(QScreen* screen, bool asFullScreen);

    Canvas* PicShowMe = nullptr;
    QLabel* lblName = nullptr;

Q_SIGNALS:
    void pictureClicked();
    void pictureDoubleClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeControls();
    bool releaseEndsDoubleClick_ = false;
};

} // namespace lyalbum::ui
