#pragma once
// What the album commands work with: the window their dialogs stand over, the working set and its
// view, the folders, settings and keyring, the prompts, the desktop, and the window services they
// share (the busy flag, the title band, what the program is doing).

class QWidget;

namespace lyalbum::platform {
class Desktop;
}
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
class WindowTitle;
class WorksetView;

struct AlbumCommandParts {
    QWidget& window;
    WorksetView& worksetView;
    workset::WorkingSet& set;
    shell::AppContext& context;
    Prompts& prompts;
    platform::Desktop& desktop;
    BusyState& busy;
    WindowTitle& title;
    const ProgramState& state;
};

} // namespace lyalbum::ui
