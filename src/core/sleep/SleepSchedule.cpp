/*
 * Turns the index of a chosen sleep duration into seconds and a shutdown time, and reads and
 * writes sleep mode's remembered choices in the settings file. Stored numbers are parsed as whole
 * numbers; a missing or malformed one gives the default index or no volume. durationEntries and
 * durationSeconds must agree index by index: 30 seconds, then 1 to 4 minutes, then steps of five
 * minutes.
 */
#include "SleepSchedule.h"

#include <QProcess>

#include <algorithm>

namespace lyalbum::sleep {

namespace {

std::optional<int> wholeNumber(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

QStringList durationEntries() {
    QStringList entries{QStringLiteral("30秒")};
    for (int minutes = 1; minutes <= 4; ++minutes)
        entries << QStringLiteral("%1分钟").arg(minutes);
    for (int index = 5; index < kDurationCount; ++index)
        entries << QStringLiteral("%1分钟").arg(5 * (index - 4));
    return entries;
}

qint64 durationSeconds(int index) {
    if (index < 0 || index >= kDurationCount)
        return 0;
    if (index == 0)
        return 30;
    if (index <= 4)
        return 60 * index;
    // Index 5 gives 60 × (25 − 20) = 300 seconds and index 16 gives 60 × (80 − 20) = 3600,
    // matching the entries.
    return 60 * (qint64(index) * 5 - 20);
}

QDateTime shutdownTime(const QDateTime& now, int index) {
    return now.addSecs(durationSeconds(index));
}

QString timeText(const QDateTime& time) {
    return time.toString(QStringLiteral("yyyy/M/d H:mm:ss"));
}

int storedDurationIndex(const shell::SettingsFile& settings) {
    const auto index = wholeNumber(settings.read(kSystemSection, kDurationKey));
    // An index past the list would select nothing and give no shutdown time at all.
    if (!index || *index < 0 || *index >= kDurationCount)
        return kDefaultDurationIndex;
    return *index;
}

std::optional<int> storedVolume(const shell::SettingsFile& settings) {
    const auto volume = wholeNumber(settings.read(kSystemSection, kVolumeKey));
    if (!volume)
        return std::nullopt;
    // A stored "150" reads as 100 and "-3" as 0.
    return std::clamp(*volume, 0, 100);
}

bool rememberChoice(shell::SettingsFile& settings, int durationIndex, int volume) {
    // The batch makes both keys reach the file in a single write; the result of commit, not of
    // each write, tells whether they were stored.
    shell::SettingsFile::Batch batch(settings);
    settings.write(kSystemSection, kDurationKey, QString::number(durationIndex));
    settings.write(kSystemSection, kVolumeKey, QString::number(volume));
    return batch.commit();
}

Result<QStringList> shutdownCommand(const shell::SettingsFile& settings) {
    // Checked before reading, because read cuts the value at MaxValueBytes and a cut command must
    // not run.
    if (settings.valueTooLong(kSystemSection, kShutdownCommandKey))
        return Error{
            ErrorKind::InvalidInput,
            QStringLiteral("设置文件中的关机命令太长（超过%1字节），没有运行。请改短后再设定睡眠模式。")
                .arg(shell::SettingsFile::MaxValueBytes)};
    QString text = settings.read(kSystemSection, kShutdownCommandKey).trimmed();
    if (text.isEmpty())
        text = QString::fromUtf16(kDefaultShutdownCommand);
    return QProcess::splitCommand(text);
}

qint64 secondsLeft(const QDateTime& now, const QDateTime& shutdown) {
    return now.secsTo(shutdown);
}

} // namespace lyalbum::sleep
