#pragma once
// Sleep mode's arithmetic and settings, apart from its windows: the durations the user picks
// from, the shutdown time they give, what is remembered between runs (section "系统设置") and the
// command that switches the machine off.

#include "core/common/Result.h"
#include "core/shell/SettingsFile.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace lyalbum::sleep {

inline constexpr char16_t kSystemSection[] = u"系统设置";
inline constexpr char16_t kDurationKey[] = u"睡前时距";
inline constexpr char16_t kVolumeKey[] = u"睡前音量";
inline constexpr char16_t kShutdownCommandKey[] = u"关机命令";
inline constexpr char16_t kDefaultShutdownCommand[] = u"systemctl poweroff";

inline constexpr int kDurationCount = 17;
inline constexpr int kDefaultDurationIndex = 5; // 5分钟
// The countdown of the alert: the machine goes off this many seconds after it appears.
inline constexpr int kAlertSeconds = 20;
// The volume music plays at while the user falls asleep.
inline constexpr int kSleepVolume = 15;

// "30秒", "1分钟" … "4分钟", "5分钟" … "60分钟" in steps of 5.
QStringList durationEntries();
// The seconds entry index adds to the current time; 0 for an index outside the list.
qint64 durationSeconds(int index);
QDateTime shutdownTime(const QDateTime& now, int index);

// How times are written in the windows: "2026/12/13 23:05:09".
QString timeText(const QDateTime& time);

// The duration chosen last time; the default when it is missing, not a number or not in the list.
int storedDurationIndex(const shell::SettingsFile& settings);
// The volume before sleep mode was set; nothing when missing or not a number.
std::optional<int> storedVolume(const shell::SettingsFile& settings);
// Remembers the chosen duration and the volume in force, as sleep mode is set.
bool rememberChoice(shell::SettingsFile& settings, int durationIndex, int volume);

// The program and its arguments, as the settings file keeps them ("systemctl poweroff" unless
// the user wrote another). Split like a command line, quotes respected, never run by a shell. A
// command longer than a settings value reads is refused: it is never run cut short.
Result<QStringList> shutdownCommand(const shell::SettingsFile& settings);

// Whole seconds from now to the shutdown time (negative once it has passed).
qint64 secondsLeft(const QDateTime& now, const QDateTime& shutdown);
// Whether the alert's countdown must start now.
inline bool alertIsDue(qint64 secondsLeft) {
    return secondsLeft < kAlertSeconds;
}

} // namespace lyalbum::sleep
