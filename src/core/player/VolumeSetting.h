#pragma once
// The output volume survives restarts in the settings file: section "音乐播放", key "音量",
// a whole number 0..100. A missing or unusable value means full volume.

#include "core/shell/SettingsFile.h"

namespace lyalbum::player {

int storedVolume(const shell::SettingsFile& settings);
bool storeVolume(shell::SettingsFile& settings, int percent);

} // namespace lyalbum::player
