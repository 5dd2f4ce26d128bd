/*
 * Reads the JSON answers of a lyrics service into LrclibRecord values and turns a record into what
 * the player shows. Every entry point first goes through parsedJson, which gives nothing on any
 * parse error, so malformed text becomes the Damaged error of unreadableAnswer or a plain false.
 * Search results are tried in array order: first by names through answersQuery, then by duration,
 * and the first that fits wins. Timed lyrics count only when LrcList reads at least one entry with
 * a readable time from them.
 */
#include "LrclibAnswer.h"

#include "LrcList.h"
#include "LyricsQuery.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>

#include <cmath>

namespace lyalbum::lyrics {
namespace {

// Either way, at most this much: a record of 181.9 s answers a song of 180 s, one of 182.1 s does
// not.
constexpr double kDurationSlackSeconds = 2.0;

Error unreadableAnswer() {
    return Error{ErrorKind::Damaged, QStringLiteral("歌词服务的回答无法识别。")};
}

std::optional<QJsonDocument> parsedJson(QByteArrayView json) {
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(json.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return document;
}

// Fields of the wrong type read as missing: a service that sends null or a number where text
// belongs gives no lyrics, not garbage.
LrclibRecord recordOf(const QJsonObject& object) {
    LrclibRecord record;
    record.trackName = object.value(u"trackName").toString();
    record.artistName = object.value(u"artistName").toString();
    record.syncedLyrics = object.value(u"syncedLyrics").toString();
    record.plainLyrics = object.value(u"plainLyrics").toString();
    record.instrumental = object.value(u"instrumental").toBool(false);
    // A duration that is missing or not a number stays unset, so the comparisons below treat it as
    // unknown rather than as zero.
    if (const QJsonValue duration = object.value(u"duration"); duration.isDouble())
        record.durationSeconds = duration.toDouble();
    return record;
}

bool hasTimedLine(const QString& lrc) {
    const LrcList list = LrcList::fromText(lrc);
    for (int i = 0; i < list.size(); ++i) {
        // Entries whose tag time cannot be read, such as one-digit minutes, do not count; one
        // readable tag is enough.
        if (list.timeMs(i))
            return true;
    }
    return false;
}

// The length of the time tags a line begins with ("[00:12.34][01:02.00]"); 0 when it begins
// with none.
qsizetype leadingTimeTags(QStringView line) {
    // Tags are taken left to right while each is a readable time; a "[" without "]" or a tag like
    // "[ti:x]" stops the count, so "[00:01.00][ti:x]a" gives 10.
    qsizetype end = 0;
    while (end < line.size() && line[end] == u'[') {
        const qsizetype close = line.indexOf(u']', end);
        if (close < 0 || !entryTimeMs(line.sliced(end, close + 1 - end)))
            break;
        end = close + 1;
    }
    return end;
}

QString comparable(const QString& name) {
    // simplified trims and collapses inner runs of blanks, and case folding removes case, so "
    // Jay   CHOU " equals "jay chou".
    return name.simplified().toCaseFolded();
}

} // namespace

bool answersQuery(const LrclibRecord& record, const LyricsQuery& query, NameMatch match) {
    // Compared only when both sides know a duration; if either is missing, the record passes this
    // test.
    if (record.durationSeconds && query.durationSeconds &&
        std::abs(*record.durationSeconds - *query.durationSeconds) > kDurationSlackSeconds)
        return false;
    if (const QString title = comparable(record.trackName); !title.isEmpty()) {
        const QString asked = comparable(query.title);
        if (match == NameMatch::Exactly ? asked != title : !asked.contains(title))
            return false;
    }
    const QString artist = comparable(record.artistName);
    if (artist.isEmpty() || query.artist.isEmpty())
        return true;
    const QString asked = comparable(query.artist);
    if (asked == artist)
        return true;
    if (match == NameMatch::Exactly)
        return false;
    // Several artists are written many ways ("A; B", "A & B", "A、B"): one of them will do.
    static const QRegularExpression separators(QStringLiteral("\\s*[;/&,、]\\s*"));
    // Asked "a & b" splits into "a" and "b", so a record by "b" matches; the final check also lets
    // asked "a feat. b" match a record by "a".
    for (const QString& one : asked.split(separators, Qt::SkipEmptyParts)) {
        if (artist.contains(one))
            return true;
    }
    return asked.contains(artist);
}

bool isServiceNotFound(QByteArrayView body) {
    const std::optional<QJsonDocument> document = parsedJson(body);
    // Any object counts, whatever its fields; an array, HTML or invalid JSON does not.
    return document && document->isObject();
}

QString withoutBlankAfterTimes(QStringView lrc) {
    // Splits on LF only, so a CR stays at each line's end and the line count is kept; "[00:12.34]
    // Hi" becomes "[00:12.34]Hi".
    const QList<QStringView> lines = lrc.split(u'\n');
    QString text;
    text.reserve(lrc.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringView line = lines[i];
        if (i > 0)
            text += u'\n';
        const qsizetype tags = leadingTimeTags(line);
        qsizetype words = tags;
        while (words < line.size() && (line[words] == u' ' || line[words] == u'\t'))
            ++words;
        // Trimming also drops a trailing CR, so "[00:12.34] \r" still counts as a pause line and
        // is copied whole.
        if (tags == 0 || line.sliced(words).trimmed().isEmpty()) {
            text += line;
        } else {
            text += line.first(tags);
            text += line.sliced(words);
        }
    }
    return text;
}

Result<LrclibRecord> parseLrclibRecord(QByteArrayView json) {
    const std::optional<QJsonDocument> document = parsedJson(json);
    if (!document || !document->isObject())
        return unreadableAnswer();
    return recordOf(document->object());
}

Result<std::optional<LrclibRecord>>
pickLrclibSearchResult(QByteArrayView json, std::optional<int> durationSeconds, const LyricsQuery* names) {
    const std::optional<QJsonDocument> document = parsedJson(json);
    if (!document || !document->isArray())
        return unreadableAnswer();
    for (const QJsonValue& value : document->array()) {
        if (!value.isObject())
            continue;
        LrclibRecord record = recordOf(value.toObject());
        if (names && !answersQuery(record, *names, NameMatch::Loosely))
            continue;
        // Without a duration to compare, the first record that passes the names wins, whether or
        // not it gives a duration.
        if (!durationSeconds)
            return std::optional(std::move(record));
        // With a duration, a record that gives none is passed over here.
        if (record.durationSeconds &&
            std::abs(*record.durationSeconds - *durationSeconds) <= kDurationSlackSeconds)
            return std::optional(std::move(record));
    }
    return std::optional<LrclibRecord>{};
}

LyricsAnswer answerOfRecord(const LrclibRecord& record) {
    // Instrumental wins even when the record also carries lyrics.
    if (record.instrumental)
        return {LyricsAnswerKind::Instrumental, QString()};
    if (hasTimedLine(record.syncedLyrics))
        return {LyricsAnswerKind::Timed, withoutBlankAfterTimes(record.syncedLyrics)};
    if (!untimedLyricsLines(record.plainLyrics).isEmpty())
        return {LyricsAnswerKind::Untimed, record.plainLyrics};
    // Kind None with empty text.
    return {};
}

QStringList untimedLyricsLines(QStringView text) {
    QStringList lines;
    // Empty parts are skipped and trimming removes a CR, so CR LF text gives the same lines as LF
    // text.
    for (QStringView line : text.tokenize(u'\n')) {
        const QStringView trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines.append(trimmed.toString());
    }
    return lines;
}

} // namespace lyalbum::lyrics
