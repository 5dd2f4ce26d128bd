#pragma once
// The names the program gives itself, set once at start-up before any window.

#include <QString>

namespace lyalbum::ui {

// Program name and version, and the desktop entry a Wayland desktop matches the window to. No
// display name: Qt's X11 and Wayland windows append it to every title ("<<lyalbum>>请您确认 —
// 岚影音乐电子相册"), which makes titles longer than their dialogs and not as written.
void nameApplication(const QString& version);

} // namespace lyalbum::ui
