#pragma once
// The window's own commands by keyboard, as desktop programs have them: each key runs what a click
// on the toolbar or the menu runs. A key pressed while a text field has the focus is the field's
// (the notes box keeps Ctrl+S, Insert and the others for itself), and a dialog above the window
// takes its keys for itself.

#include <QKeySequence>

#include <functional>
#include <vector>

class QWidget;

namespace lyalbum::ui {

struct WindowKey {
    QKeySequence key;
    std::function<void()> command;
};

// Whether the focus is in a field that edits text (a key there is typing, not a command).
bool focusEditsText(const QWidget* focus);

// The keys become shortcuts of window.
void installWindowKeys(QWidget& window, const std::vector<WindowKey>& keys);

// Alt pressed and let go alone in window runs command, as a menu bar opens on it; Alt with another
// key, or a click between, does not. Under the same rules as the keys above.
void installBareAltKey(QWidget& window, std::function<void()> command);

} // namespace lyalbum::ui
