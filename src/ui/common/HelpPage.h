#pragma once
// The help page the program carries. The about box and the password box open it: it is written
// into the settings folder first, so the browser has a file to show.

#include <QString>

namespace lyalbum::shell {
class Folders;
}

namespace lyalbum::ui {

// Where the help page is written.
QString helpPagePath(const shell::Folders& folders);
// Writes the page the program carries to helpPagePath, replacing what is there.
bool writeHelpPage(const shell::Folders& folders);

} // namespace lyalbum::ui
