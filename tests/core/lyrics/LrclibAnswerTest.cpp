// Reading a lyrics service's answers: what each record gives the player, which search result is
// taken, and answers that are no answer at all.
#include "core/lyrics/LrclibAnswer.h"
#include "core/lyrics/LyricsQuery.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace lyalbum;
using lyrics::LyricsAnswer;
using lyrics::LyricsAnswerKind;

namespace {

// A parse failure is flagged by the EXPECT and yields a default LyricsAnswer, so the caller's
// comparison still runs and reports the mismatch.
LyricsAnswer answerOf(const char* json) {
    const Result<lyrics::LrclibRecord> record = lyrics::parseLrclibRecord(QByteArray(json));
    EXPECT_TRUE(record.ok()) << json;
    return record ? lyrics::answerOfRecord(record.value()) : LyricsAnswer{};
}

} // namespace

TEST(LrclibAnswer, WhatARecordGives) {
    struct Case {
        const char* json;
        LyricsAnswerKind kind;
        const char* text;
    };
    // Timed answers keep the synced text with the blank after the tags removed, except on the
    // pause line "[00:04.00] ". Synced text without any time tag falls back to plainLyrics as
    // Untimed. Empty synced text with blank-only plain text gives None.
    const Case cases[] = {
        {R"({"syncedLyrics":"[00:01.00]月亮\n[00:02.50]代表","plainLyrics":"月亮\n代表","instrumental":false})",
         LyricsAnswerKind::Timed, "[00:01.00]月亮\n[00:02.50]代表"},
        // LRCLIB's blank after the time tags is not kept.
        {R"({"syncedLyrics":"[00:01.00] 月亮\n[00:02.50] 代表\n[00:04.00] ","plainLyrics":"月亮\n代表"})",
         LyricsAnswerKind::Timed, "[00:01.00]月亮\n[00:02.50]代表\n[00:04.00] "},
        // Instrumental wins over any text a record carries.
        {R"({"syncedLyrics":"[00:01.00]x","plainLyrics":"x","instrumental":true})",
         LyricsAnswerKind::Instrumental, ""},
        {R"({"syncedLyrics":null,"plainLyrics":"第一行\n第二行","instrumental":false})",
         LyricsAnswerKind::Untimed, "第一行\n第二行"},
        // "Synced" lyrics without a single time tag cannot be followed: they are plain text.
        {R"({"syncedLyrics":"[ar:歌手]\n没有时间","plainLyrics":"没有时间"})", LyricsAnswerKind::Untimed,
         "没有时间"},
        {R"({"syncedLyrics":"","plainLyrics":"  \n \n","instrumental":false})", LyricsAnswerKind::None, ""},
        {R"({"id":1})", LyricsAnswerKind::None, ""},
        // Fields of the wrong type are no lyrics.
        {R"({"syncedLyrics":12,"plainLyrics":["a"],"instrumental":"yes"})", LyricsAnswerKind::None, ""},
    };
    // Kind and text are compared together, so an Instrumental answer must also carry empty text.
    for (const Case& c : cases)
        EXPECT_EQ(answerOf(c.json), (LyricsAnswer{c.kind, QString::fromUtf8(c.text)})) << c.json;
}

TEST(LrclibAnswer, MalformedAnswersAreErrors) {
    // A record must be a complete JSON object; arrays, strings, truncated objects and HTML all
    // fail.
    for (const char* json :
         {"", "{", "not json", "[]", "\"text\"", "{\"syncedLyrics\":\"a\"", "<html></html>"})
        EXPECT_FALSE(lyrics::parseLrclibRecord(QByteArray(json)).ok()) << json;
    // A search answer must be a JSON array; objects, null and unfinished arrays fail, while "[]"
    // below succeeds with no record.
    for (const char* json : {"", "{}", "{\"a\":1}", "[1,", "null"})
        EXPECT_FALSE(lyrics::pickLrclibSearchResult(QByteArray(json), 200).ok()) << json;
}

TEST(LrclibAnswer, TheSearchTakesTheFirstResultWithinTwoSeconds) {
    // Records in answer order: 1 at 205 s, then a bare string, 2 without a duration, 3 at 198 s
    // and 4 at 200.4 s.
    const QByteArray results = R"([
        {"id":1,"duration":205.0,"plainLyrics":"too long"},
        "not a record",
        {"id":2,"plainLyrics":"no duration"},
        {"id":3,"duration":198.0,"plainLyrics":"two seconds short"},
        {"id":4,"duration":200.4,"plainLyrics":"closer, but later"}
    ])";
    struct Case {
        std::optional<int> duration;
        const char* expected; // plainLyrics of the record taken; nullptr: none
    };
    // Asked 200, record 1 is 5 s off and record 3 is exactly 2 s short, so record 3 is taken
    // although record 4 is closer. Asked 201 or 202, record 4 is the first within reach. Asked
    // 203, record 1 is 2 s over and comes first. Asked 150, nothing is within reach.
    const Case cases[] = {
        {200, "two seconds short"},
        {201, "closer, but later"},
        {202, "closer, but later"},
        {203, "too long"},
        {150, nullptr},
        // Without a length to compare, the first record.
        {std::nullopt, "too long"},
    };
    for (const Case& c : cases) {
        const Result<std::optional<lyrics::LrclibRecord>> picked =
            lyrics::pickLrclibSearchResult(results, c.duration);
        ASSERT_TRUE(picked.ok());
        if (!c.expected) {
            EXPECT_FALSE(picked->has_value()) << c.duration.value_or(-1);
            continue;
        }
        ASSERT_TRUE(picked->has_value()) << c.duration.value_or(-1);
        EXPECT_EQ(picked.value()->plainLyrics, QString::fromUtf8(c.expected)) << c.duration.value_or(-1);
    }
    const Result<std::optional<lyrics::LrclibRecord>> empty = lyrics::pickLrclibSearchResult("[]", 200);
    ASSERT_TRUE(empty.ok());
    EXPECT_FALSE(empty->has_value());
}

TEST(LrclibAnswer, UntimedLinesAreTrimmedWithoutEmptyOnes) {
    // Both CR LF and LF split lines, each line is trimmed, and lines left empty are dropped.
    EXPECT_EQ(lyrics::untimedLyricsLines(u"  第一行 \r\n\r\n第二行\n \n第三行"),
              (QStringList{"第一行", "第二行", "第三行"}));
    EXPECT_TRUE(lyrics::untimedLyricsLines(u"\n \n").isEmpty());
}

TEST(LrclibAnswer, TheBlankAfterTheTimeTagsGoes) {
    struct Case {
        const char16_t* lrc;
        const char16_t* kept;
    };
    // Blanks and tabs after the last leading time tag go. Blanks elsewhere, a tag-and-blank pause
    // line, non-time tags, tags after a leading blank and CR endings all stay.
    const Case cases[] = {
        {u"[00:12.34] Hello", u"[00:12.34]Hello"},
        {u"[00:12.34]Hello", u"[00:12.34]Hello"},
        {u"[00:12.34][01:02.00]  \tTwo times", u"[00:12.34][01:02.00]Two times"},
        {u"[00:12.345] 三位毫秒\r\n[00:13.00] 下一行\r", u"[00:12.345]三位毫秒\r\n[00:13.00]下一行\r"},
        // Blanks inside and at the end of a line are the line's own.
        {u"[00:01.00] a  b ", u"[00:01.00]a  b "},
        // A pause (tags and a blank only) keeps its blank: it clears the line before.
        {u"[00:20.00] \n[00:21.00] 再唱", u"[00:20.00] \n[00:21.00]再唱"},
        // Not time tags: left as they are.
        {u"[ar: 歌手]\n [00:01.00] 前面有空格\nno tag", u"[ar: 歌手]\n [00:01.00] 前面有空格\nno tag"},
        {u"", u""},
    };
    for (const Case& c : cases) {
        const QString lrc = QString::fromUtf16(c.lrc);
        EXPECT_EQ(lyrics::withoutBlankAfterTimes(lrc), QString::fromUtf16(c.kept)) << lrc.toStdString();
    }
}

TEST(LrclibAnswer, OnlyAJsonObjectIsTheServicesNotFound) {
    // Any JSON object counts as not found, even an empty one; plain text, HTML, arrays, null and
    // broken JSON do not.
    EXPECT_TRUE(lyrics::isServiceNotFound(R"({"code":404,"name":"TrackNotFound","message":"x"})"));
    EXPECT_TRUE(lyrics::isServiceNotFound("{}"));
    for (const char* body : {"", "Not Found", "<html><body>404</body></html>", "[]", "null", "{"})
        EXPECT_FALSE(lyrics::isServiceNotFound(body)) << body;
}

TEST(LrclibAnswer, ARecordAnswersTheSongAskedFor) {
    const auto record = [](const char* track, const char* artist, std::optional<double> seconds) {
        lyrics::LrclibRecord r;
        r.trackName = QString::fromUtf8(track);
        r.artistName = QString::fromUtf8(artist);
        r.durationSeconds = seconds;
        return r;
    };
    // The asked song has two artists joined by "; ", a title, and a length of 255 s.
    const lyrics::LyricsQuery asked{QStringLiteral("周杰伦; 费玉清"), QStringLiteral("千里之外"), {}, 255};
    using lyrics::NameMatch;
    // Exact matching ignores outer blanks and doubled inner blanks and accepts 256.5 s, but not
    // 999 s or a missing second artist. Loose matching accepts one of the artists or another
    // joiner, but not another artist or title. An empty record with no duration has nothing
    // against it.
    const struct {
        lyrics::LrclibRecord record;
        NameMatch match;
        bool answers;
    } cases[] = {
        {record("千里之外", "周杰伦; 费玉清", 255), NameMatch::Exactly, true},
        {record(" 千里之外 ", "周杰伦;  费玉清", 256.5), NameMatch::Exactly, true},
        {record("千里之外", "周杰伦; 费玉清", 999), NameMatch::Exactly, false},
        {record("千里之外", "周杰伦", 255), NameMatch::Exactly, false},
        {record("千里之外", "周杰伦", 255), NameMatch::Loosely, true},
        {record("千里之外", "周杰伦 & 费玉清", 255), NameMatch::Loosely, true},
        {record("千里之外", "蔡依林", 255), NameMatch::Loosely, false},
        {record("菊花台", "周杰伦", 255), NameMatch::Loosely, false},
        {record("", "", std::nullopt), NameMatch::Exactly, true}, // says nothing against it
    };
    for (const auto& c : cases)
        EXPECT_EQ(lyrics::answersQuery(c.record, asked, c.match), c.answers)
            << c.record.trackName.toStdString() << " / " << c.record.artistName.toStdString();
}
