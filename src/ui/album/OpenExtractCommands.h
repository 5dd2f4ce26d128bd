#pragma once
// The album commands that read: opening an album (the open-file dialog and the password prompt
// FrmPsd), extracting all members and copying the selected item out.

#include <QObject>

namespace lyalbum::ui {

class FrmMain;

class OpenExtractCommands : public QObject {
    Q_OBJECT
public:
    explicit OpenExtractCommands(FrmMain& window);

private:
    FrmMain& window_;
};

} // namespace lyalbum::ui
