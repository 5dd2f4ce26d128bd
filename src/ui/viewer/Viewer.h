#pragma once
// Shows the selected item of the main window: photos from disk or straight from their album,
// zoom and pan, the slideshow and the full-screen view, and the panels of the other kinds.

#include <QObject>

namespace lyalbum::ui {

class FrmMain;

class Viewer : public QObject {
    Q_OBJECT
public:
    explicit Viewer(FrmMain& window);

private:
    FrmMain& window_;
};

} // namespace lyalbum::ui
