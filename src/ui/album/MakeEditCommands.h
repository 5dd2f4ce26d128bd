#pragma once
// The album commands that write: making an album (FrmPsd_Add) and editing names, notes and
// the password (FrmChgName).

#include <QObject>

namespace lyalbum::ui {

class FrmMain;

class MakeEditCommands : public QObject {
    Q_OBJECT
public:
    explicit MakeEditCommands(FrmMain& window);

private:
    FrmMain& window_;
};

} // namespace lyalbum::ui
