/*
 * Reads and writes the volume as a whole number, clamped to 0..100 both ways.
 */
#include "VolumeSetting.h"

#include "core/common/VbNumber.h"

#include <algorithm>

namespace lyalbum::player {
namespace {

const QString kSection = QStringLiteral("音乐播放");
const QString kKey = QStringLiteral("音量");

} // namespace

int storedVolume(const shell::SettingsFile& settings) {
    const std::optional<qint64> value = parseWholeNumber(settings.read(kSection, kKey));
    // A stored 250 reads as 100 and -5 as 0; an unparsable value reads as 100.
    return value ? static_cast<int>(std::clamp<qint64>(*value, 0, 100)) : 100;
}

bool storeVolume(shell::SettingsFile& settings, int percent) {
    return settings.write(kSection, kKey, QString::number(std::clamp(percent, 0, 100)));
}

} // namespace lyalbum::player
