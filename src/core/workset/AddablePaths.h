#pragma once
// What may join the working set at all. Every store of its items is line based (playlists, the
// settings file's records, "上次目录"): a path holding a line break would come back as two lines,
// so such files are refused wherever files come in, and the message names them. The working set
// also holds at most kMaxItems items: beyond that every list, record and thumbnail costs more
// than anyone can look through.

#include <QString>
#include <QStringList>

namespace lyalbum::workset {

inline constexpr int kMaxItems = 100'000;

bool hasLineBreak(QStringView path);

struct SortedPaths {
    QStringList addable;
    QStringList withLineBreak;
};
SortedPaths sortOutLineBreaks(const QStringList& paths);

// The path with its line breaks shown as "⏎" (LF) and "␍" (CR), so that a message can name it on
// one line.
QString visibleLineBreaks(const QString& path);
// "这些文件的路径中有换行符，没有添加：" and the paths, one a line (at most ten, then how many more).
QString lineBreakMessage(const QStringList& paths);
// "清单最多容纳100000项，只添加了其中的n项。"
QString itemLimitMessage(int capacity, int added);

} // namespace lyalbum::workset
