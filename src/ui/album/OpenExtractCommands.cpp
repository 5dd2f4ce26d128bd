#include "OpenExtractCommands.h"

#include "ui/mainwindow/FrmMain.h"

namespace lyalbum::ui {

OpenExtractCommands::OpenExtractCommands(FrmMain& window) : QObject(&window), window_(window) {}

} // namespace lyalbum::ui
