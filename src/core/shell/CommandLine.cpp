#include "CommandLine.h"

namespace lyalbum::shell {

namespace {

bool isNoCommandLine(QStringView text) {
    return text.isEmpty() || text == u"0";
}

} // namespace

NextPath takeNextPath(QStringView text) {
    if (text.startsWith(u'"')) {
        const qsizetype close = text.indexOf(u'"', 1);
        if (close < 0)
            return {text.sliced(1).toString(), {}};
        const qsizetype restStart = close + 2;
        return {text.sliced(1, close - 1).toString(),
                restStart < text.size() ? text.sliced(restStart).toString() : QString()};
    }
    const qsizetype blank = text.indexOf(u' ', 1);
    if (blank < 0)
        return {text.toString(), {}};
    return {text.first(blank).toString(), text.sliced(blank + 1).toString()};
}

int commandLineAlbumCount(QStringView text) {
    return isNoCommandLine(text) ? 0 : int(text.count(u':'));
}

QStringList splitCommandLine(QStringView text) {
    if (isNoCommandLine(text))
        return {};
    if (text.count(u':') == 1) {
        const QStringView path = text.endsWith(u'"') ? text.sliced(1, text.size() - 2) : text;
        return path.isEmpty() ? QStringList() : QStringList{path.toString()};
    }
    QStringList paths;
    QString rest = text.toString();
    do {
        NextPath next = takeNextPath(rest);
        if (!next.path.isEmpty())
            paths.append(std::move(next.path));
        rest = std::move(next.rest);
    } while (!rest.isEmpty());
    return paths;
}

bool isAlbumPath(QStringView path) {
    return path.endsWith(u".alb", Qt::CaseInsensitive);
}

} // namespace lyalbum::shell
