/*
 * Tells album paths from other paths by a case-insensitive suffix.
 */
#include "CommandLine.h"

namespace lyalbum::shell {

bool isAlbumPath(QStringView path) {
    return path.endsWith(u".alb", Qt::CaseInsensitive);
}

} // namespace lyalbum::shell
