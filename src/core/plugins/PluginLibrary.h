#pragma once
// What a start needs none of (FFmpeg's decoders, libheif, TagLib and the hundred libraries behind
// them) lives in small plugin libraries of the program's own, loaded the first time a song or a
// photo needs one: the window and lyalbum-cli map a few dozen libraries, not a hundred and sixty.
//
// A plugin links Qt and its library, never the core: the core is linked into each executable, and
// a second copy in a plugin would bring a second copy of its state (the decode memory pool, the
// settings). So each plugin exports one C entry point that hands out a table of functions, and
// those take from the caller everything of the core they need, as arguments (a function that
// takes decode memory from the program's pool, a text decoder, a device to read the song through).
// The table's types are plain C++ of this build: the stamp makes sure a plugin left over from
// another interface is refused, never called.

#include <QString>
#include <QStringList>

#include <cstring>

namespace lyalbum::plugins {

// What every plugin exports: extern "C" const void* lyalbumPluginTable(const char* stamp), its
// table when stamp is the one it was built with (tableFor), else null.
inline constexpr char kEntryPoint[] = "lyalbumPluginTable";
using EntryPoint = const void* (*)(const char* stamp);

// The plugin side of the entry point. A table names its family (the library is
// "lyalbum_<family>") and a stamp that changes whenever the table does.
template <class Table> const void* tableFor(const char* stamp, const Table& table) {
    return std::strcmp(stamp, Table::kStamp) == 0 ? &table : nullptr;
}

// Where the program's plugins are looked for, in order: the folder they are installed in, found
// from the executable's own folder, and for a program run from its build tree (the tests too)
// the build tree's plugin folder.
QStringList pluginFolders();

struct LoadedPlugin {
    const void* table = nullptr;
    QString problem; // why there is none: the library is missing, broken or of another interface
};

// The table of family's library, from the first of folders holding one. A library once loaded
// stays for the life of the process (what it made may still be in use).
LoadedPlugin loadPlugin(const QStringList& folders, const QString& family, const char* stamp);

// The table of Table's family from the program's own folders, loaded at the first call. Null when
// the plugin is missing or broken (an install with a part missing): the caller treats the song or
// photo as one it cannot read, and the reason is written once to standard error.
const void* programPlugin(const char* family, const char* stamp);

template <class Table> const Table* plugin() {
    static const Table* const table = static_cast<const Table*>(programPlugin(Table::kFamily, Table::kStamp));
    return table;
}

} // namespace lyalbum::plugins
