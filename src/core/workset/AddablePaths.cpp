/*
 * Sorts incoming paths into those that may be added and those holding a CR or LF, and builds two
 * messages: the refusal, which names each refused path on one line, and the notice that the item
 * limit was reached.
 */
#include "AddablePaths.h"

namespace lyalbum::workset {

namespace {

// Most refused paths the message names; with 13 refused, ten are listed and the message ends with
// a count of 3 more.
constexpr qsizetype kNamedAtMost = 10;

} // namespace

bool hasLineBreak(QStringView path) {
    return path.contains(u'\n') || path.contains(u'\r');
}

SortedPaths sortOutLineBreaks(const QStringList& paths) {
    SortedPaths sorted;
    for (const QString& path : paths)
        (hasLineBreak(path) ? sorted.withLineBreak : sorted.addable).append(path);
    return sorted;
}

QString visibleLineBreaks(const QString& path) {
    QString shown = path;
    shown.replace(u'\n', u'⏎');
    shown.replace(u'\r', u'␍');
    return shown;
}

QString lineBreakMessage(const QStringList& paths) {
    QString text = QStringLiteral("这些文件的路径中有换行符，没有添加：");
    for (qsizetype i = 0; i < std::min(paths.size(), kNamedAtMost); ++i)
        text += u'\n' + visibleLineBreaks(paths[i]);
    if (paths.size() > kNamedAtMost)
        text += QStringLiteral("\n……另有%1个").arg(paths.size() - kNamedAtMost);
    return text;
}

QString itemLimitMessage(int capacity, int added) {
    return QStringLiteral("清单最多容纳%1项，只添加了其中的%2项。").arg(capacity).arg(added);
}

} // namespace lyalbum::workset
