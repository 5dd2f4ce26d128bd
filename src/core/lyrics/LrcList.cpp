/*
 * Parses LRC lyrics into an LrcList. Each line's text after its last "]" is stored once in chars_,
 * and every bracketed tag before it becomes an entry pointing at that text. An entry's time is in
 * milliseconds, or -1 when its tag is not a readable "[mm:ss]", "[mm:ss.xx]" or "[mm:ss.xxx]".
 * Entries are then sorted as a list box would order them, and timed_ keeps the readable ones in
 * time order for the position searches. Bytes are decoded by their BOM, else as UTF-8, else as
 * GB18030; readLrcFile refuses files over kMaxLrcBytes and files that look binary.
 */
#include "LrcList.h"

#include "core/player/TextDecode.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <numeric>

namespace lyalbum::lyrics {
namespace {

// Returns the digit's value 0–9 at i, or -1 for a non-digit or a position past the end.
int digitAt(QStringView text, qsizetype i) {
    if (i >= text.size())
        return -1;
    const char16_t c = text[i].unicode();
    return c >= u'0' && c <= u'9' ? c - u'0' : -1;
}

// Reads two adjacent digits, for example "07" as 7; returns nothing if either is missing.
std::optional<int> twoDigits(QStringView text, qsizetype i) {
    const int high = digitAt(text, i);
    const int low = digitAt(text, i + 1);
    if (high < 0 || low < 0)
        return std::nullopt;
    return high * 10 + low;
}

// The tag an entry is ordered by: a readable tag written in one form, so that "[01:05]" and
// "[01:05.50]" fall in time order; any other tag as it is written.
void appendOrderTag(QString& out, QStringView tag, std::optional<qint64> ms) {
    if (!ms) {
        out += tag;
        return;
    }
    // For example, 65500 ms gives "[01:05.500]". Seconds above 59 carry into the minutes, so
    // "[00:75]" becomes "[01:15.000]".
    const qint64 minutes = *ms / 60000;
    const qint64 rest = *ms % 60000;
    out += QStringLiteral("[%1:%2.%3]")
               .arg(minutes, 2, 10, QLatin1Char('0'))
               .arg(rest / 1000, 2, 10, QLatin1Char('0'))
               .arg(rest % 1000, 3, 10, QLatin1Char('0'));
}

// Ranks of texts under a comparison: equal texts share a rank, and ranks order as the texts do.
template <typename Less> std::vector<qsizetype> ranksOf(const std::vector<QStringView>& texts, Less less) {
    // Indices are sorted by their texts, then walked in that order, the rank rising only where a
    // text is strictly greater than the one before. For example, texts "b", "a", "b" get ranks 1,
    // 0, 1.
    std::vector<qsizetype> order(texts.size());
    std::iota(order.begin(), order.end(), qsizetype{0});
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return less(texts[a], texts[b]); });
    std::vector<qsizetype> ranks(texts.size(), 0);
    qsizetype rank = 0;
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (k > 0 && less(texts[order[k - 1]], texts[order[k]]))
            ++rank;
        ranks[order[k]] = rank;
    }
    return ranks;
}

} // namespace

// Accepts "[mm:ss]", or "[mm:ss." followed by two or three digits and "]". For example,
// "[01:05.50]" and "[01:05.500]" both give 65500, while "[01:05.5]" is refused. Seconds are not
// checked against 60.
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
    // The test end < 10 caps the fraction at three digits. A fourth digit leaves end at 10 on a
    // digit rather than on "]", so the tag is refused.
    while (end < entry.size() && digitAt(entry, end) >= 0 && end < 10) {
        fraction = fraction * 10 + digitAt(entry, end);
        ++end;
    }
    const qsizetype digits = end - 7;
    if ((digits != 2 && digits != 3) || end >= entry.size() || entry[end] != u']')
        return std::nullopt;
    // Two digits are hundredths of a second and three are milliseconds.
    return ms + (digits == 2 ? fraction * 10 : fraction);
}

// tag and text return views into the list's chars_; at() throws std::out_of_range for an index
// outside the entries.
QStringView LrcList::tag(int i) const {
    const Span& span = entries_.at(static_cast<std::size_t>(i)).tag;
    return QStringView(chars_).mid(span.start, span.length);
}

QStringView LrcList::text(int i) const {
    const Span& span = lines_.at(entries_.at(static_cast<std::size_t>(i)).line);
    return QStringView(chars_).mid(span.start, span.length);
}

QStringList LrcList::entries() const {
    QStringList all;
    all.reserve(size());
    for (int i = 0; i < size(); ++i)
        all.append(entry(i));
    return all;
}

// A stored -1 stands for an unreadable tag.
std::optional<qint64> LrcList::timeMs(int i) const {
    const qint64 ms = entries_.at(static_cast<std::size_t>(i)).timeMs;
    return ms < 0 ? std::nullopt : std::optional<qint64>(ms);
}

LrcList LrcList::fromText(QStringView text) {
    LrcList list;
    // Each line's text and each tag is kept once; entries point at them.
    std::vector<QStringView> lineTexts;
    qsizetype start = 0;
    // The test is <= so that a last line without a line end is still read. "\r\n", a lone "\r" and
    // "\n" each end a line.
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        const QStringView line = text.mid(start, end - start);
        start = end + 1;
        if (end < text.size() && text[end] == u'\r' && start < text.size() && text[start] == u'\n')
            ++start;
        // A line with no "]", or with only blank text after its last "]", gives no entry; for
        // example, "[ti:Song]" on its own is dropped.
        const qsizetype lastClose = line.lastIndexOf(u']');
        if (lastClose < 0)
            continue;
        const QStringView lyric = line.mid(lastClose + 1);
        if (lyric.trimmed().isEmpty())
            continue;
        const qsizetype lineIndex = static_cast<qsizetype>(list.lines_.size());
        // The line's text goes into chars_ once, before its tags.
        list.lines_.push_back({list.chars_.size(), lyric.size()});
        list.chars_ += lyric;
        lineTexts.push_back(lyric);
        // Each piece up to and including each "]", up to the last one, is a tag, whatever stands
        // before its "[". For example, "[00:01][00:02]la" gives two entries that share the text
        // "la".
        for (qsizetype pieceStart = 0; pieceStart <= lastClose;) {
            const qsizetype close = line.indexOf(u']', pieceStart);
            const QStringView tag = line.mid(pieceStart, close + 1 - pieceStart);
            const std::optional<qint64> ms = entryTimeMs(tag);
            list.entries_.push_back({{list.chars_.size(), tag.size()}, lineIndex, ms.value_or(-1)});
            list.chars_ += tag;
            pieceStart = close + 1;
        }
    }

    // The entries stand in the order a sorted list box gives them: by the tag (in one form when
    // readable) followed by the text, without case first. Tags hold their only "]" at their end,
    // so two entries differ in their tags or else in their texts: texts compare by rank, and a
    // line's text is compared a number of times that does not grow with its tags.
    const auto foldedLess = [](QStringView a, QStringView b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    };
    const auto exactLess = [](QStringView a, QStringView b) { return a.compare(b, Qt::CaseSensitive) < 0; };
    // Ranks are worked out once per line text, so the sort compares integers instead of texts.
    const std::vector<qsizetype> foldedRank = ranksOf(lineTexts, foldedLess);
    const std::vector<qsizetype> exactRank = ranksOf(lineTexts, exactLess);
    // lineTexts holds views into the text argument and is released once the ranks are made.
    lineTexts = {};
    QString orderTags;
    std::vector<Span> orderSpans;
    orderSpans.reserve(list.entries_.size());
    for (const Entry& entry : list.entries_) {
        const qsizetype at = orderTags.size();
        const std::optional<qint64> ms =
            entry.timeMs < 0 ? std::nullopt : std::optional<qint64>(entry.timeMs);
        appendOrderTag(orderTags, QStringView(list.chars_).mid(entry.tag.start, entry.tag.length), ms);
        orderSpans.push_back({at, orderTags.size() - at});
    }
    const auto orderTag = [&](std::size_t i) {
        return QStringView(orderTags).mid(orderSpans[i].start, orderSpans[i].length);
    };
    std::vector<std::size_t> order(list.entries_.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Entries are ordered by tag ignoring case, then by text ignoring case, then by tag with case,
    // then by text with case. stable_sort keeps file order for entries equal in all four. For
    // example, "[00:05]", written in one form as "[00:05.000]", sorts before "[00:05.50]", written
    // as "[00:05.500]".
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const auto lineA = static_cast<std::size_t>(list.entries_[a].line);
        const auto lineB = static_cast<std::size_t>(list.entries_[b].line);
        if (const int folded = orderTag(a).compare(orderTag(b), Qt::CaseInsensitive); folded != 0)
            return folded < 0;
        if (foldedRank[lineA] != foldedRank[lineB])
            return foldedRank[lineA] < foldedRank[lineB];
        if (const int exact = orderTag(a).compare(orderTag(b), Qt::CaseSensitive); exact != 0)
            return exact < 0;
        return exactRank[lineA] < exactRank[lineB];
    });
    std::vector<Entry> sorted;
    sorted.reserve(list.entries_.size());
    for (const std::size_t i : order)
        sorted.push_back(list.entries_[i]);
    list.entries_ = std::move(sorted);

    // Readable tags are ordered by their time, so the entries with one are in time order.
    for (std::size_t i = 0; i < list.entries_.size(); ++i) {
        // Each timed_ item pairs a time with the entry's index in the sorted list, which
        // lastReached returns.
        if (list.entries_[i].timeMs >= 0)
            list.timed_.push_back({list.entries_[i].timeMs, static_cast<int>(i)});
    }
    return list;
}

// upper_bound finds the first timed entry later than the position, and the entry before it is the
// last one reached, so an entry exactly at the position counts as reached. For example, with times
// 1000 and 5000, position 5000 gives the second entry and position 999 gives nothing.
std::optional<int> LrcList::lastReached(qint64 positionMs) const {
    const auto after = std::upper_bound(timed_.begin(), timed_.end(), positionMs,
                                        [](qint64 ms, const Timed& timed) { return ms < timed.timeMs; });
    if (after == timed_.begin())
        return std::nullopt;
    return std::prev(after)->entry;
}

QString decodeLrcBytes(QByteArrayView bytes) {
    // A byte order mark decides the encoding (UTF-8, UTF-16 LE or UTF-16 BE) and is stripped
    // before decoding.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.sliced(3));
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless)(bytes.sliced(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless)(bytes.sliced(2));
    // Without a mark, UTF-8 is tried first, then GB18030, each used only when its decoder gives a
    // result.
    if (std::optional<QString> utf8 = player::decodeUtf8(bytes))
        return *std::move(utf8);
    if (std::optional<QString> gb = player::decodeGb18030(bytes))
        return *std::move(gb);
    // Neither: show what can be shown rather than nothing.
    return QString::fromUtf8(bytes);
}

bool isLyricsText(QByteArrayView bytes) {
    // A NUL byte marks the input as not text, except under a UTF-16 mark, where NUL bytes are
    // normal.
    const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    if (!utf16 && bytes.contains('\0'))
        return false;
    const QString text = decodeLrcBytes(bytes);
    const auto control = [utf16](QChar c) {
        const char16_t u = c.unicode();
        const bool c0 = u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r' && u != u'\f';
        return c0 || u == 0x7F || u == 0xFFFD || (utf16 && u == 0);
    };
    const qsizetype controls = std::count_if(text.cbegin(), text.cend(), control);
    // The text passes when no more than one character in ten is a control character other than
    // tab, newline, carriage return or form feed, or is a replacement character. For example, 100
    // characters with 10 such pass and with 11 fail; empty input gives 0 ≤ 0 and passes.
    return controls * 10 <= text.size();
}

LrcList parseLrcBytes(QByteArrayView bytes) {
    return LrcList::fromText(decodeLrcBytes(bytes));
}

Result<LrcList> readLrcFile(const QString& path) {
    QFile file(path);
    const Error unreadable{ErrorKind::Io, QStringLiteral("无法读取歌词文件：%1").arg(path)};
    const Error tooLarge{ErrorKind::InvalidInput, QStringLiteral("歌词文件太大，不是歌词：%1").arg(path)};
    // A directory or any other non-file, and a file that cannot be opened, are reported as
    // unreadable.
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
    if (!isLyricsText(bytes))
        return Error{ErrorKind::Damaged, QStringLiteral("不是文本文件，不是歌词：%1").arg(path)};
    return parseLrcBytes(bytes);
}

LrcList loadLrcFile(const QString& path) {
    Result<LrcList> list = readLrcFile(path);
    return list ? std::move(list).value() : LrcList();
}

// An unreadable tag takes part in no search: it would take a neighbour's time and, as the last
// entry, every position.
int findLrcLine(const LrcList& list, qint64 positionMs) {
    // When no entry has been reached yet, this returns 0, the first entry, where heardLine returns
    // nothing.
    return list.lastReached(positionMs).value_or(0);
}

std::optional<int> heardLine(const LrcList& list, qint64 positionMs) {
    return list.lastReached(positionMs);
}

// Returns the time of the first timed entry strictly after the position, or nothing after the last
// one.
std::optional<qint64> nextLineTimeMs(const LrcList& list, qint64 positionMs) {
    const auto after =
        std::upper_bound(list.timed_.begin(), list.timed_.end(), positionMs,
                         [](qint64 ms, const LrcList::Timed& timed) { return ms < timed.timeMs; });
    if (after == list.timed_.end())
        return std::nullopt;
    return after->timeMs;
}

// Each entry is preceded by "\r\n", so a non-empty list's text starts with a line break. With
// withTimes, each tag as written stands before its text; an empty list gives an empty string.
QString lyricsClipboardText(const LrcList& list, bool withTimes) {
    QString text;
    for (int i = 0; i < list.size(); ++i) {
        text += QStringLiteral("\r\n");
        if (withTimes)
            text += list.tag(i);
        text += list.text(i);
    }
    return text;
}

} // namespace lyalbum::lyrics
