#include "WorksetView.h"

#include "ui/mainwindow/FrmMain.h"

namespace lyalbum::ui {

WorksetView::WorksetView(FrmMain& window) : QObject(&window), window_(window) {}

} // namespace lyalbum::ui
