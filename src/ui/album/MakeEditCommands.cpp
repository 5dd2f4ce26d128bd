#include "MakeEditCommands.h"

#include "ui/mainwindow/FrmMain.h"

namespace lyalbum::ui {

MakeEditCommands::MakeEditCommands(FrmMain& window) : QObject(&window), window_(window) {}

} // namespace lyalbum::ui
