#pragma once
// The program's outputs carry out their commands on a thread of their own: these wait until what
// was asked has been done and what it announced has arrived, as the window would see it later.

#include "playback/SongPlayer.h"

#include <QCoreApplication>
#include <QSignalSpy>

namespace lyalbum::test {

inline void settle(playback::SongPlayer& player) {
    player.waitForCommands();
    QCoreApplication::sendPostedEvents(&player);
}

// True when the song started.
inline bool playAndSettle(playback::SongPlayer& player, const QString& path) {
    QSignalSpy started(&player, &playback::SongPlayer::started);
    player.playFile(path);
    settle(player);
    return started.count() == 1;
}

inline bool playBytesAndSettle(playback::SongPlayer& player, QByteArray bytes) {
    QSignalSpy started(&player, &playback::SongPlayer::started);
    player.playBytes(std::move(bytes));
    settle(player);
    return started.count() == 1;
}

} // namespace lyalbum::test
