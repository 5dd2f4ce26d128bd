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

struct LrclibRecord {
    QString syncedLyrics; // LRC text; empty when the record has none
    QString plainLyrics;
    bool instrumental = false;
    std::optional<double> durationSeconds;
};

// A JSON object as /api/get answers. An error when the text is no JSON object.
Result<LrclibRecord> parseLrclibRecord(QByteArrayView json);
// The first record of a /api/search answer (a JSON array) whose duration lies within 2 s of
// durationSeconds; without a duration to compare, the first record. Nothing when none fits; an
// error when the text is no JSON array.
Result<std::optional<LrclibRecord>> pickLrclibSearchResult(QByteArrayView json,
                                                           std::optional<int> durationSeconds);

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
