#pragma once
// The answers of an LRCLIB-compatible lyrics service, read without any network: one record of
// /api/get, the list of /api/search, and what a record gives the player.

#include "core/common/Result.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace lyalbum::lyrics {

struct LyricsQuery;

struct LrclibRecord {
    QString trackName; // as the service names the song; empty when it does not say
    QString artistName;
    QString syncedLyrics; // LRC text; empty when the record has none
    QString plainLyrics;
    bool instrumental = false;
    std::optional<double> durationSeconds;
};

// A JSON object as /api/get answers. An error when the text is no JSON object.
Result<LrclibRecord> parseLrclibRecord(QByteArrayView json);
// The first record of a /api/search answer (a JSON array) whose duration lies within 2 s of
// durationSeconds; without a duration to compare, the first record. With names, also one that is
// the song asked for (answersQuery, Loosely). Nothing when none fits; an error when the text is no
// JSON array.
Result<std::optional<LrclibRecord>> pickLrclibSearchResult(QByteArrayView json,
                                                           std::optional<int> durationSeconds,
                                                           const LyricsQuery* names = nullptr);

// Whether a record is the song asked for, as the service itself matches: its duration within 2 s
// of the song's, its title and artist the same but for case and spaces. Loosely (a search): the
// title asked for (often a file's name, "周杰伦 - 晴天") need only hold the record's, and one of
// several artists asked for ("A; B") the record's. What a record does not say is not held against
// it.
enum class NameMatch { Exactly, Loosely };
bool answersQuery(const LrclibRecord& record, const LyricsQuery& query, NameMatch match);

// Whether a 404 answer is the service's own "not found": LRCLIB answers with a JSON object. A web
// page or anything else means the address is no lyrics service at all.
bool isServiceNotFound(QByteArrayView body);

// Timed lyrics as they are kept: LRCLIB writes a blank after each line's time tags
// ("[00:12.34] Hello"), which would stay in front of every line shown. A line of tags and blanks
// alone keeps its blank: it is a pause that clears the line before.
QString withoutBlankAfterTimes(QStringView lrc);

enum class LyricsAnswerKind {
    None,         // the service knows no lyrics for the song
    Timed,        // text: LRC with time tags
    Untimed,      // text: lyrics without times
    Instrumental, // the song has no words
};
struct LyricsAnswer {
    LyricsAnswerKind kind = LyricsAnswerKind::None;
    QString text;
    friend bool operator==(const LyricsAnswer&, const LyricsAnswer&) = default;
};
// Instrumental first; timed lyrics only when they hold a timed line (without the blanks after
// their tags); else the plain text.
LyricsAnswer answerOfRecord(const LrclibRecord& record);

// Lyrics without times as the lyrics picture shows them: each line trimmed, empty ones left out.
QStringList untimedLyricsLines(QStringView text);

} // namespace lyalbum::lyrics
