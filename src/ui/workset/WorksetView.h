#pragma once
// Keeps the list List_LST and the thumbnail strip PicSltA of the main window in step with its
// working set, and carries out adding files, paging the strip, reordering and loading an album's
// members into the set.

#include <QObject>

namespace lyalbum::ui {

class FrmMain;

class WorksetView : public QObject {
    Q_OBJECT
public:
    explicit WorksetView(FrmMain& window);

private:
    FrmMain& window_;
};

} // namespace lyalbum::ui
