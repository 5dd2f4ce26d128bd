#include "LrcList.h"

#include "core/player/TextDecode.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <numeric>

namespace lyalbum::lyrics {
namespace {

int digitAt(QStringView text, qsizetype i) {
    if (i >= text.size())
        return -1;
    const char16_t c = text[i].unicode();
    return c >= u'0' && c <= u'9' ? c - u'0' : -1;
}

std::optional<int> twoDigits(QStringView text, qsizetype i) {
    const int high = digitAt(text, i);
    const int low = digitAt(text, i + 1);
    if (high < 0 || low < 0)
        return std::nullopt;
    return high * 10 + low;
}

// The key entries are ordered by: a readable tag written in one form, so that "[01:05]" and
// "[01:05.50]" fall in time order, then the text; other entries as they are written.
QString orderKey(const QString& entry) {
    const std::optional<qint64> ms = entryTimeMs(entry);
    if (!ms)
        return entry;
    const qint64 minutes = *ms / 60000;
    const qint64 rest = *ms % 60000;
    return QStringLiteral("[%1:%2.%3]")
               .arg(minutes, 2, 10, QLatin1Char('0'))
               .arg(rest / 1000, 2, 10, QLatin1Char('0'))
               .arg(rest % 1000, 3, 10, QLatin1Char('0')) +
           QStringView(entry).mid(entry.indexOf(u']') + 1);
}

} // namespace

std::optional<qint64> entryTimeMs(QStringView entry) {
    if (entry.size() < 7 || entry[0] != u'[' || entry[3] != u':')
        return std::nullopt;
    const std::optional<int> minutes = twoDigits(entry, 1);
    const std::optional<int> seconds = twoDigits(entry, 4);
    if (!minutes || !seconds)
        return std::nullopt;
    qint64 ms = 60000LL * *minutes + 1000LL * *seconds;
    if (entry[6] == u']')
        return ms;
    if (entry[6] != u'.')
        return std::nullopt;
    qsizetype end = 7;
    int fraction = 0;
    while (end < entry.size() && digitAt(entry, end) >= 0 && end < 10) {
        fraction = fraction * 10 + digitAt(entry, end);
        ++end;
    }
    const qsizetype digits = end - 7;
    if ((digits != 2 && digits != 3) || end >= entry.size() || entry[end] != u']')
        return std::nullopt;
    return ms + (digits == 2 ? fraction * 10 : fraction);
}

QString entryText(QStringView entry) {
    const qsizetype close = entry.indexOf(u']');
    return (close < 0 ? entry : entry.mid(close + 1)).toString();
}

LrcList LrcList::fromText(QStringView text) {
    LrcList list;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        const QStringView line = text.mid(start, end - start);
        start = end + 1;
        if (end < text.size() && text[end] == u'\r' && start < text.size() && text[start] == u'\n')
            ++start;
        if (line.isEmpty())
            continue;
        const QStringView lyric = line.mid(line.lastIndexOf(u']') + 1);
        if (lyric.trimmed().isEmpty())
            continue;
        const QList<QStringView> pieces = line.split(u']');
        if (pieces.size() < 2)
            continue;
        for (qsizetype i = 0; i + 1 < pieces.size(); ++i)
            list.entries_.append(pieces[i] + u']' + lyric);
    }

    // The entries stand in the order a sorted list box gives them: by their text, which is time
    // order for two-digit tags.
    QStringList keys;
    keys.reserve(list.entries_.size());
    for (const QString& entry : std::as_const(list.entries_))
        keys.append(orderKey(entry));
    std::vector<qsizetype> order(static_cast<std::size_t>(keys.size()));
    std::iota(order.begin(), order.end(), qsizetype{0});
    std::stable_sort(order.begin(), order.end(), [&keys](qsizetype a, qsizetype b) {
        const int folded = keys[a].compare(keys[b], Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : keys[a] < keys[b];
    });
    QStringList sorted;
    sorted.reserve(list.entries_.size());
    for (const qsizetype i : order)
        sorted.append(list.entries_[i]);
    list.entries_ = std::move(sorted);

    // An entry whose time cannot be read takes the time of the entry after it, as the search
    // from the last entry down carries it.
    list.lookupTimes_.assign(static_cast<std::size_t>(list.entries_.size()), 0);
    qint64 carried = 0;
    for (qsizetype i = list.entries_.size() - 1; i >= 0; --i) {
        if (const std::optional<qint64> ms = entryTimeMs(list.entries_[i]))
            carried = *ms;
        list.lookupTimes_[static_cast<std::size_t>(i)] = carried;
    }
    return list;
}

QString decodeLrcBytes(QByteArrayView bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.sliced(3));
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless)(bytes.sliced(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless)(bytes.sliced(2));
    if (std::optional<QString> utf8 = player::decodeUtf8(bytes))
        return *std::move(utf8);
    if (std::optional<QString> gb = player::decodeGb18030(bytes))
        return *std::move(gb);
    // Neither: show what can be shown rather than nothing.
    return QString::fromUtf8(bytes);
}

LrcList parseLrcBytes(QByteArrayView bytes) {
    return LrcList::fromText(decodeLrcBytes(bytes));
}

Result<LrcList> readLrcFile(const QString& path) {
    QFile file(path);
    const Error unreadable{ErrorKind::Io, QStringLiteral("无法读取歌词文件：%1").arg(path)};
    const Error tooLarge{ErrorKind::InvalidInput, QStringLiteral("歌词文件太大，不是歌词：%1").arg(path)};
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return unreadable;
    if (file.size() > kMaxLrcBytes)
        return tooLarge;
    // Read one byte past the limit: a file that grew since it was measured is refused too.
    const QByteArray bytes = file.read(kMaxLrcBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return unreadable;
    if (bytes.size() > kMaxLrcBytes)
        return tooLarge;
    return parseLrcBytes(bytes);
}

LrcList loadLrcFile(const QString& path) {
    Result<LrcList> list = readLrcFile(path);
    return list ? std::move(list).value() : LrcList();
}

int findLrcLine(const LrcList& list, qint64 positionMs) {
    for (int i = list.size() - 1; i >= 0; --i) {
        if (positionMs >= list.lookupTimeMs(i))
            return i;
    }
    return 0;
}

std::optional<int> heardLine(const LrcList& list, qint64 positionMs) {
    if (list.isEmpty())
        return std::nullopt;
    const int i = findLrcLine(list, positionMs);
    if (i == 0 && positionMs < list.lookupTimeMs(0))
        return std::nullopt;
    return i;
}

QString lyricsClipboardText(const LrcList& list, bool withTimes) {
    QString text;
    for (const QString& entry : list.entries())
        text += QStringLiteral("\r\n") + (withTimes ? entry : entryText(entry));
    return text;
}

} // namespace lyalbum::lyrics
