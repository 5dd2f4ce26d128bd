#include "Viewer.h"

#include "ui/mainwindow/FrmMain.h"

namespace lyalbum::ui {

Viewer::Viewer(FrmMain& window) : QObject(&window), window_(window) {}

} // namespace lyalbum::ui
