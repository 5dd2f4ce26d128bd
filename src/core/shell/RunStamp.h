#pragma once
// The run stamp: the start time as "YYYYMMDD.hhmmss", fixed for the run. It names the run's
// sections of the settings file and is built into every temporary file the run makes.

#include <QDateTime>
#include <QString>

namespace lyalbum::shell {

class Folders;

// 24-hour clock, every field zero padded; empty for an invalid time.
QString makeRunStamp(const QDateTime& time);

// "选择的图片_" & stamp: the per-item records of the run.
QString runSectionName(const QString& stamp);
// "图片尺寸调整_" & stamp: the photo size chosen for albums made in the run.
QString resizeSectionName(const QString& stamp);
// settings folder & stamp & ".jpg": the album cover is written here, the list record beside it.
QString temporaryBaseName(const Folders& folders, const QString& stamp);

} // namespace lyalbum::shell
