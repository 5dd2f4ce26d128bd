#pragma once
// Batch resize: scaled-down JPEG copies of the ticked photos of the working set, written into a
// new folder of the data folder. The sources (files on disk, members inside albums) stay as they
// are; a member of a password album is decrypted in memory and only its scaled copy is written.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace lyalbum::shell {
class AppContext;
}
namespace lyalbum::workset {
class WorkingSet;
}

namespace lyalbum::ui {

class BusyState;
class ProgramState;
class Prompts;

// What batch resize works with: the window its dialogs stand over, the items, the folders and the
// keyring, the prompts, and the busy flag it holds while it writes.
struct BatchResizeParts {
    QWidget& window;
    const workset::WorkingSet& items;
    shell::AppContext& context;
    Prompts& prompts;
    BusyState& busy;
    const ProgramState& state;
};

// The data folder, the run stamp, "_", the maximum as typed and "像素/".
QString batchResizeFolder(const QString& dataFolder, const QString& runStamp, const QString& typedMaximum);

struct BatchResizeReport {
    QString folder;      // where the copies went; empty when it could not be made
    int tickedCount = 0; // every ticked row, whatever its kind
    QStringList written; // the copies really written, in item order
};

// ChgPicSize: makes the folder, then for every ticked photo in item order writes a copy whose
// longer side is at most maxSide (never enlarged; a name already there gets "(1)", "(2)" …),
// off the window's thread and showing the progress window meanwhile, and ends with the message
// that says how many were written and where; then done gets the report. Music, lyrics and other files are
// passed over, as is every item whose file or album has gone, does not decode, or belongs to a password album
// not unlocked in this run. A folder that cannot be made is reported with "出错了" and nothing else happens.
void ChgPicSize(const BatchResizeParts& parts, int maxSide, const QString& typedMaximum,
                std::function<void(const BatchResizeReport&)> done = {});

// The menu command once ticked rows exist: shows FrmBeforeHB, whose start runs ChgPicSize. The
// dialog stays with the window after a start, so it keeps its text; cancelling it closes it.
void startBatchResize(const BatchResizeParts& parts);

} // namespace lyalbum::ui
