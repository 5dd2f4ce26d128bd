#pragma once
// The program's arguments arrive split, one path each: an album is opened, anything else added.

#include <QStringView>

namespace lyalbum::shell {

// Paths ending in ".alb", in any case, are opened as albums; others are added as files.
bool isAlbumPath(QStringView path);

} // namespace lyalbum::shell
