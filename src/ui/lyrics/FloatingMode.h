#pragma once
// The floating-lyrics mode kept in the caption of the player panel's switch lblCmd(5): "√"
// always, "※" never, "∮" while the song has lyrics, "-"/"+" by hand (shown / hidden).

#include <QString>
#include <QStringView>

namespace lyalbum::shell {
class SettingsFile;
}

namespace lyalbum::ui {

// The caption and tooltip of a switch label.
struct SwitchFace {
    QString caption;
    QString tooltip;
    bool operator==(const SwitchFace&) const = default;
};

// The switch as the settings give it ("显示控制", and "DisFloat" in manual mode): at start-up
// and when the appearance settings are confirmed.
SwitchFace floatingSwitchFace(const shell::SettingsFile& settings);
// One of the three automatic modes: a click on the switch opens the appearance settings then.
bool isAutomaticFloatingMode(QStringView caption);
// Whether the desktop lyrics window shows in a mode.
bool floatingLyricsShown(QStringView caption, bool songHasLyrics);
// A click on the switch in manual mode: "-" ↔ "+", stored as "DisFloat".
SwitchFace toggleManualFloating(QStringView caption, shell::SettingsFile& settings);

} // namespace lyalbum::ui
