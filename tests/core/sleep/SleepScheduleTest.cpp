/*
 * Tests the sleep timer's schedule. Seventeen duration entries map to seconds, and the shutdown
 * time is now plus those seconds. The chosen entry and volume are read back from the system
 * section with fallbacks. The shutdown command is split into an argument list under a length
 * limit, and the alert starts once fewer than twenty seconds remain.
 */
#include "core/sleep/SleepSchedule.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lyalbum;
using namespace lyalbum::sleep;

TEST(SleepSchedule, EveryEntryAddsItsDuration) {
    const QStringList entries = durationEntries();
    // Valid indexes run from 0 to 16, so 17 is the first one out of range.
    ASSERT_EQ(entries.size(), 17);
    const struct {
        int index;
        const char16_t* entry;
        qint64 seconds;
    } cases[] = {
        {0, u"30秒", 30},    {1, u"1分钟", 60},     {4, u"4分钟", 240},    {5, u"5分钟", 300},
        {6, u"10分钟", 600}, {10, u"30分钟", 1800}, {16, u"60分钟", 3600},
    };
    // This is ten seconds before midnight, so even the 30-second entry crosses into the next day.
    const QDateTime now(QDate(2026, 12, 13), QTime(23, 59, 50));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(entries[c.index], QString::fromUtf16(c.entry));
        EXPECT_EQ(durationSeconds(c.index), c.seconds);
        EXPECT_EQ(now.secsTo(shutdownTime(now, c.index)), c.seconds);
    }
    // Out-of-range indexes add nothing.
    EXPECT_EQ(durationSeconds(-1), 0);
    EXPECT_EQ(durationSeconds(17), 0);
    // 23:59:50 plus 30 s gives the next day. The hour is printed without a leading zero.
    EXPECT_EQ(timeText(shutdownTime(now, 0)), QStringLiteral("2026/12/14 0:00:20"));
}

TEST(SleepSchedule, TheStoredChoiceIsReadBackOrTheDefault) {
    QTemporaryDir dir;
    const QString path = dir.filePath("LYalbum.ini");
    const struct {
        const char* stored; // nullptr: the key is missing
        int index;
    } cases[] = {
        {nullptr, 5}, {"16", 16}, {"0", 0}, {"abc", 5}, {"", 5}, {"17", 5}, {"-1", 5}, {"3.5", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(missing)");
        // Each case starts with no settings file.
        QFile::remove(path);
        shell::SettingsFile settings(path);
        if (c.stored)
            settings.write(kSystemSection, kDurationKey, QString::fromUtf8(c.stored));
        EXPECT_EQ(storedDurationIndex(settings), c.index);
    }

    QFile::remove(path);
    shell::SettingsFile settings(path);
    // The volume has no default and reads as nullopt while unset.
    EXPECT_EQ(storedVolume(settings), std::nullopt);
    ASSERT_TRUE(rememberChoice(settings, 16, 37));
    const shell::SettingsFile reread(path);
    // The second SettingsFile rereads the file, so rememberChoice wrote both keys to disk.
    EXPECT_EQ(storedDurationIndex(reread), 16);
    EXPECT_EQ(storedVolume(reread), 37);
    settings.write(kSystemSection, kVolumeKey, u"loud");
    // A value that is not a number reads as unset.
    EXPECT_EQ(storedVolume(settings), std::nullopt);
}

TEST(SleepSchedule, TheShutdownCommandIsAnArgumentListNeverAShellLine) {
    QTemporaryDir dir;
    shell::SettingsFile settings(dir.filePath("LYalbum.ini"));
    // With the key unset, the command defaults to systemctl poweroff.
    EXPECT_EQ(shutdownCommand(settings).value(), (QStringList{"systemctl", "poweroff"}));
    const struct {
        const char* stored;
        QStringList command;
    } cases[] = {
        {"loginctl poweroff", {"loginctl", "poweroff"}},
        {"\"/opt/my tools/off\" --now", {"/opt/my tools/off", "--now"}},
        {"off;reboot $(id) `id`", {"off;reboot", "$(id)", "`id`"}},
        {"   ", {"systemctl", "poweroff"}},
    };
    for (const auto& c : cases) {
        settings.write(kSystemSection, kShutdownCommandKey, QString::fromUtf8(c.stored));
        EXPECT_EQ(shutdownCommand(settings).value(), c.command) << c.stored;
    }
    // A command longer than a value reads is refused, never run cut short (here its last argument
    // would lose its end).
    const QString longest = u"/opt/off " + QString(254 - 9, u'a');
    settings.write(kSystemSection, kShutdownCommandKey, longest);
    EXPECT_EQ(shutdownCommand(settings).value(), (QStringList{"/opt/off", QString(245, u'a')}));
    // Adding one more character gives 255, which is refused with InvalidInput.
    settings.write(kSystemSection, kShutdownCommandKey, QString(longest + u'b'));
    const Result<QStringList> refused = shutdownCommand(settings);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind, ErrorKind::InvalidInput);
    EXPECT_TRUE(refused.error().message.contains(u"关机命令太长")) << refused.error().message.toStdString();
}

TEST(SleepSchedule, TheAlertStartsWhenFewerThanTwentySecondsAreLeft) {
    const QDateTime at(QDate(2026, 12, 13), QTime(23, 0, 0));
    // Shutdown 21 or 20 seconds away is not yet due, 19 is. A time already past, at 5 seconds, is
    // still due.
    EXPECT_FALSE(alertIsDue(secondsLeft(at.addSecs(-21), at)));
    EXPECT_FALSE(alertIsDue(secondsLeft(at.addSecs(-20), at)));
    EXPECT_TRUE(alertIsDue(secondsLeft(at.addSecs(-19), at)));
    EXPECT_TRUE(alertIsDue(secondsLeft(at.addSecs(5), at)));
}
