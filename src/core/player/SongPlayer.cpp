/*
 * Maps each SongMode to the word the panel compares; NotReady leaves the switch and gets an empty
 * string.
 */
#include "SongPlayer.h"

namespace lyalbum::player {

QString songModeText(SongMode mode) {
    switch (mode) {
    case SongMode::Playing:
        return QStringLiteral("playing");
    case SongMode::Paused:
        return QStringLiteral("paused");
    case SongMode::Stopped:
        return QStringLiteral("stopped");
    case SongMode::NotReady:
        break;
    }
    return {};
}

} // namespace lyalbum::player
