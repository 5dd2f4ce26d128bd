#pragma once
// The busy flag of the main window while one of the album commands' dialogs is open: the toolbar
// ignores hovering and clicks until it closes.

#include "ui/mainwindow/FrmMain.h"

namespace lyalbum::ui {

class BusyWhileOpen {
public:
    explicit BusyWhileOpen(FrmMain& window) : window_(window), was_(window.isBusy()) {
        window_.setBusy(true);
    }
    ~BusyWhileOpen() { window_.setBusy(was_); }
    BusyWhileOpen(const BusyWhileOpen&) = delete;
    BusyWhileOpen& operator=(const BusyWhileOpen&) = delete;

private:
    FrmMain& window_;
    bool was_;
};

} // namespace lyalbum::ui
