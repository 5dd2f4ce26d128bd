#pragma once
// The files the program writes out of its own resources into the settings folder at start-up,
// for the desktop and the help page to find.

namespace lyalbum::shell {

class Folders;

// Writes the icon to settings folder & "lyalbum.ico" at every call, and the background picture to
// settings folder & "LYXC_background.jpg" only when no file of that name exists (the user may have
// put a picture of their own there). Both byte for byte, each replaced atomically. False when a
// resource is missing or a file could not be written; the other file is still attempted.
bool writeStartupFiles(const Folders& folders);

} // namespace lyalbum::shell
