#pragma once
// Which row plays next. The songs are the list rows whose text names a song (isSongName); rows
// are numbered from 0 here and r is the current song's row (currentSongRow − 1).

#include "core/shell/SettingsFile.h"

#include <QRandomGenerator>
#include <QStringList>

namespace lyalbum::player {

bool isSongRow(QStringView rowText);

// Sequential previous: r − 1 down to 0, then the last row down to r + 1, then r itself. −1 when
// the list holds no song at all.
int previousSongRow(const QStringList& rows, int r);
// Sequential next: r + 1 up to the last row, then 0 up to r (from the last row: 0 upward). −1
// when the list holds no song at all.
int nextSongRow(const QStringList& rows, int r);
// A random song row among rows from … to (clamped to the list), each equally likely; −1 when that
// range holds no song. It never spins: it draws among the songs, not among all rows.
int randomSongRow(const QStringList& rows, int from, int to, QRandomGenerator& random);
// The random next song: any song but the one at row r (the one just heard) while there is
// another; −1 when the list holds no song.
int randomNextSongRow(const QStringList& rows, int r, QRandomGenerator& random);

// Random mode is section "音乐播放", key "随机模式": "Y" random, anything else in list order.
bool isRandomMode(const shell::SettingsFile& settings);
bool setRandomMode(shell::SettingsFile& settings, bool random);

} // namespace lyalbum::player
