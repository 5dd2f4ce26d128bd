// Downloading lyrics from a service played by a local server on 127.0.0.1: the questions asked,
// the answers taken, and every way an answer can fail.
#include "core/lyrics/LyricsService.h"

#include "support/LocalHttpServer.h"
#include "support/QtPrinters.h"

#include <QElapsedTimer>
#include <QNetworkProxyFactory>
#include <QSslSocket>
#include <QTest>

#include <gtest/gtest.h>

using namespace lyalbum;
using namespace std::chrono_literals;
using lyrics::LyricsAnswer;
using lyrics::LyricsAnswerKind;
using test::HttpAnswer;
using test::HttpRequest;
using test::LocalHttpServer;

namespace {

// As LRCLIB writes them: a blank after the time tag.
const QByteArray kSynced =
    R"({"syncedLyrics":"[00:01.00] 月亮代表我的心","plainLyrics":"月亮代表我的心","instrumental":false,"duration":200})";

class LyricsServiceTest : public ::testing::Test {
protected:
    void SetUp() override { QNetworkProxyFactory::setUseSystemConfiguration(false); }

    // Asks the server for the song and waits for the answer.
    Result<LyricsAnswer> fetch(LocalHttpServer& server, const lyrics::LyricsQuery& query = kQuery,
                               lyrics::LyricsServiceOptions options = {}) {
        // A server that failed to bind is reported here, but the fetch still runs so the test ends
        // through its own timeout rather than hanging.
        EXPECT_TRUE(server.listening());
        // A new service for every call keeps each case apart: no pending reply, timer or busy
        // state carries over from the last one.
        lyrics::LyricsService service(std::move(options));
        std::optional<Result<LyricsAnswer>> answer;
        // The callback is counted as well as stored: emplace would quietly overwrite a second
        // answer, and the count makes one visible.
        int answers = 0;
        service.fetch(server.base(), query, [&](Result<LyricsAnswer> result) {
            ++answers;
            answer.emplace(std::move(result));
        });
        // The callback has to come from the event loop and never from inside fetch() itself.
        // Callers may rely on fetch() returning before their handler runs.
        EXPECT_FALSE(answer) << "answered inside fetch()";
        // qWaitFor runs the event loop for up to 8000 ms until the callback has filled answer.
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 8000));
        // A late reply or timer must not answer twice.
        QTest::qWait(50);
        EXPECT_EQ(answers, 1);
        // Once it has answered, the service must no longer count as busy.
        EXPECT_FALSE(service.busy());
        // When nothing came back, an Io error is returned so the caller's ok() check fails instead
        // of reading an empty optional.
        return answer ? std::move(*answer) : Result<LyricsAnswer>(Error{ErrorKind::Io, "no answer"});
    }

    // The query's fields are artist, title, album and length in seconds, in that order. The item
    // names checked below show it: artist_name, track_name, album_name, duration.
    static inline const lyrics::LyricsQuery kQuery{QStringLiteral("邓丽君"), QStringLiteral("月亮代表我的心"),
                                                   QStringLiteral("经典"), 200};
};

// The JSON body the service itself sends for an unknown track.
// A404ThatIsNoServiceAnswerIsAWrongAddress tells this shape apart from other 404 bodies.
HttpAnswer notFound() {
    return {404, R"({"code":404,"name":"TrackNotFound"})"};
}

} // namespace

// The handler answers /api/get and returns notFound() for every other path.
TEST_F(LyricsServiceTest, FoundByTheExactQuestion) {
    LocalHttpServer server([](const HttpRequest& request) {
        return request.path == u"/api/get" ? HttpAnswer{200, kSynced} : notFound();
    });
    const Result<LyricsAnswer> answer = fetch(server);
    ASSERT_TRUE(answer.ok()) << answer.error().message.toStdString();
    // The stored lyrics lose the blank that kSynced has after "[00:01.00]", so the service strips
    // it.
    EXPECT_EQ(answer.value(), (LyricsAnswer{LyricsAnswerKind::Timed, "[00:01.00]月亮代表我的心"}));
    // A hit on /api/get ends the lookup, and /api/search is never asked.
    ASSERT_EQ(server.paths(), QStringList{"/api/get"});
    const HttpRequest& asked = server.requests().front();
    EXPECT_EQ(asked.method, "GET");
    EXPECT_EQ(asked.item("artist_name"), "邓丽君");
    EXPECT_EQ(asked.item("track_name"), "月亮代表我的心");
    EXPECT_EQ(asked.item("album_name"), "经典");
    EXPECT_EQ(asked.item("duration"), "200");
    // Names the program, its version and its home page.
    EXPECT_TRUE(asked.userAgent.startsWith("lyalbum/")) << asked.userAgent.constData();
    EXPECT_TRUE(asked.userAgent.contains("https://")) << asked.userAgent.constData();
    // The header must be exactly the string that lyricsUserAgent() builds.
    EXPECT_EQ(asked.userAgent, lyrics::lyricsUserAgent());
}

TEST_F(LyricsServiceTest, NamesWithSignsReachTheServiceAsWritten) {
    // Servers read "+" as a blank: it must travel encoded, as "&" and "=" must.
    const lyrics::LyricsQuery query{"A+B & C", "1+1=2 ?#", "", std::nullopt};
    LocalHttpServer server([](const HttpRequest&) { return notFound(); });
    // When both endpoints give the service's own 404, the result is an empty answer, not an error.
    // Both paths are visited, get first.
    ASSERT_TRUE(fetch(server, query).ok());
    ASSERT_EQ(server.paths(), (QStringList{"/api/get", "/api/search"}));
    for (const HttpRequest& asked : server.requests()) {
        // Not one '+' may appear in the raw query. Literal pluses are percent-encoded, and blanks
        // are not written as '+'.
        EXPECT_FALSE(asked.rawQuery.contains('+')) << asked.rawQuery.constData();
        EXPECT_EQ(asked.item("artist_name"), "A+B & C");
        EXPECT_EQ(asked.item("track_name"), "1+1=2 ?#");
    }
    // An unknown length is not asked about.
    EXPECT_FALSE(server.requests().front().hasItem("duration"));
}

TEST_F(LyricsServiceTest, FoundOnlyBySearch) {
    LocalHttpServer server([](const HttpRequest& request) {
        if (request.path != u"/api/search")
            return notFound();
        // The query's length is 200. The first candidate is 30 s off and is passed over. The
        // second is 1.5 s off and is taken, even though the third matches exactly. The first
        // acceptable candidate in list order wins, not the closest one.
        return HttpAnswer{200, R"([{"duration":230,"syncedLyrics":"[00:01.00]别的歌"},
                                    {"duration":201.5,"syncedLyrics":"[00:03.00]这首歌"},
                                    {"duration":200,"syncedLyrics":"[00:05.00]更后面"}])"};
    });
    const Result<LyricsAnswer> answer = fetch(server);
    ASSERT_TRUE(answer.ok()) << answer.error().message.toStdString();
    EXPECT_EQ(answer.value(), (LyricsAnswer{LyricsAnswerKind::Timed, "[00:03.00]这首歌"}));
    // /api/search is asked only after /api/get has said not found.
    ASSERT_EQ(server.paths(), (QStringList{"/api/get", "/api/search"}));
    const HttpRequest& search = server.requests().back();
    // The search carries the title and the artist of the query.
    EXPECT_EQ(search.item("track_name"), "月亮代表我的心");
    EXPECT_EQ(search.item("artist_name"), "邓丽君");
}

// An answer from /api/get that describes another song is dropped, and the search may still supply
// the right one. A length of 999 against 200 is dropped, and the empty search gives the default,
// empty answer. With another title, the search's first entry is skipped for the same reason and
// the second is taken. Another artist is refused in both places. A title with surrounding blanks
// and a length of 199 still counts as the same song.
TEST_F(LyricsServiceTest, AnotherSongsAnswerIsNotKept) {
    const struct {
        const char* what;
        QByteArray get;    // what /api/get answers
        QByteArray search; // and /api/search
        LyricsAnswer expected;
    } cases[] = {
        {"another length",
         R"({"trackName":"月亮代表我的心","artistName":"邓丽君","duration":999,"syncedLyrics":"[00:01.00]别的"})",
         "[]",
         {}},
        {"another title",
         R"({"trackName":"甜蜜蜜","artistName":"邓丽君","duration":200,"syncedLyrics":"[00:01.00]别的"})",
         R"([{"trackName":"甜蜜蜜","duration":200,"syncedLyrics":"[00:01.00]别的"},
             {"trackName":"月亮代表我的心","duration":200,"syncedLyrics":"[00:02.00]这首"}])",
         {LyricsAnswerKind::Timed, "[00:02.00]这首"}},
        {"another artist",
         R"({"trackName":"月亮代表我的心","artistName":"别人","duration":200,"syncedLyrics":"[00:01.00]别的"})",
         R"([{"trackName":"月亮代表我的心","artistName":"别人","duration":200,"syncedLyrics":"[00:01.00]别的"}])",
         {}},
        {"the same but for case and spaces",
         R"({"trackName":" 月亮代表我的心 ","artistName":"邓丽君","duration":199,"syncedLyrics":"[00:01.00]这首"})",
         "[]",
         {LyricsAnswerKind::Timed, "[00:01.00]这首"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The handler captures c by reference and answers by path: the get body for /api/get, the
        // search body for anything else.
        LocalHttpServer server([&c](const HttpRequest& request) {
            return request.path == u"/api/get" ? HttpAnswer{200, c.get} : HttpAnswer{200, c.search};
        });
        const Result<LyricsAnswer> answer = fetch(server);
        ASSERT_TRUE(answer.ok()) << answer.error().message.toStdString();
        EXPECT_EQ(answer.value(), c.expected);
    }
}

// The first server answers every request with a 302 pointing at the same path on a second local
// server, which would serve real lyrics.
TEST_F(LyricsServiceTest, ARedirectToAnotherHostIsNotFollowed) {
    LocalHttpServer elsewhere([](const HttpRequest&) { return HttpAnswer{200, kSynced}; });
    LocalHttpServer server([&elsewhere](const HttpRequest& request) {
        HttpAnswer moved{302, {}};
        moved.location = (elsewhere.base() + request.path).toUtf8();
        return moved;
    });
    const Result<LyricsAnswer> answer = fetch(server);
    // Both an error and a non-Timed answer pass. All that is forbidden is taking the other host's
    // lyrics.
    EXPECT_FALSE(answer.ok() && answer->kind == LyricsAnswerKind::Timed);
    // Nothing may reach the other host; it may not even be asked once.
    EXPECT_TRUE(elsewhere.requests().isEmpty()) << "the other host was asked";
}

// Without an artist the exact lookup is skipped. The one search request leaves artist_name out,
// and its "[]" becomes a None answer.
TEST_F(LyricsServiceTest, WithoutAnArtistOnlyTheSearchIsAsked) {
    LocalHttpServer server([](const HttpRequest&) { return HttpAnswer{200, "[]"}; });
    const Result<LyricsAnswer> answer = fetch(server, {"", "夜曲", "", 180});
    ASSERT_TRUE(answer.ok()) << answer.error().message.toStdString();
    EXPECT_EQ(answer->kind, LyricsAnswerKind::None);
    ASSERT_EQ(server.paths(), QStringList{"/api/search"});
    EXPECT_FALSE(server.requests().front().hasItem("artist_name"));
}

// Each case gives the get and search answers. A nullopt expectation means the fetch must fail with
// a message that is not empty.
TEST_F(LyricsServiceTest, WhatTheServiceSays) {
    struct Case {
        const char* name;
        HttpAnswer get;
        HttpAnswer search;
        std::optional<LyricsAnswer> expected; // nothing: an error
    };
    // An instrumental track gives an Instrumental answer with empty text even though the search
    // says not found. A track with plain lyrics only gives Untimed with that text. A truncated or
    // HTML body, a 500, or a 429 from the search all fail instead of reading as "not found".
    const Case cases[] = {
        {"404 everywhere", notFound(), notFound(), LyricsAnswer{}},
        {"instrumental",
         {200, R"({"instrumental":true,"syncedLyrics":null,"plainLyrics":null})"},
         notFound(),
         LyricsAnswer{LyricsAnswerKind::Instrumental, ""}},
        {"plain only",
         {200, R"({"syncedLyrics":null,"plainLyrics":"只有文字\n没有时间"})"},
         notFound(),
         LyricsAnswer{LyricsAnswerKind::Untimed, "只有文字\n没有时间"}},
        {"malformed get", {200, R"({"syncedLyrics":"[00:01.00]x)"}, notFound(), std::nullopt},
        {"malformed search", notFound(), {200, "<html>Bad gateway</html>"}, std::nullopt},
        {"server error", {500, "oops"}, notFound(), std::nullopt},
        {"search refused", notFound(), {429, "slow down"}, std::nullopt},
    };
    // No SCOPED_TRACE is used in this loop, so every assertion adds c.name to its message.
    for (const Case& c : cases) {
        LocalHttpServer server(
            [&c](const HttpRequest& request) { return request.path == u"/api/get" ? c.get : c.search; });
        const Result<LyricsAnswer> answer = fetch(server);
        if (c.expected) {
            ASSERT_TRUE(answer.ok()) << c.name << ": " << answer.error().message.toStdString();
            EXPECT_EQ(answer.value(), *c.expected) << c.name;
        } else {
            ASSERT_FALSE(answer.ok()) << c.name;
            EXPECT_FALSE(answer.error().message.isEmpty()) << c.name;
        }
    }
}

// A 404 from /api/get whose body is HTML, empty, plain text or a JSON list stops at once, and the
// search is never tried. Only the notFound() body, a JSON object, lets the lookup go on. A
// page-style 404 from the search then gives the same wrong-address error.
TEST_F(LyricsServiceTest, A404ThatIsNoServiceAnswerIsAWrongAddress) {
    // A web server without the lyrics API answers 404 with a page of its own: that is a wrong
    // address, not a song the service does not know (which LRCLIB tells in JSON).
    const HttpAnswer page{404, "<!DOCTYPE html><html><body><h1>404 Not Found</h1></body></html>"};
    struct Case {
        const char* name;
        HttpAnswer get;
        HttpAnswer search;
        QStringList asked;
    };
    const Case cases[] = {
        {"HTML everywhere", page, page, {"/api/get"}},
        {"an empty 404", {404, ""}, {404, ""}, {"/api/get"}},
        {"plain text", {404, "Not Found"}, {404, "Not Found"}, {"/api/get"}},
        {"a JSON list is no answer of the service", {404, "[]"}, page, {"/api/get"}},
        {"the service's own not-found, then a page", notFound(), page, {"/api/get", "/api/search"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalHttpServer server(
            [&c](const HttpRequest& request) { return request.path == u"/api/get" ? c.get : c.search; });
        const Result<LyricsAnswer> answer = fetch(server);
        ASSERT_FALSE(answer.ok());
        // The message is compared exactly, so any change to its wording must be made in this test
        // too.
        EXPECT_EQ(answer.error().message, "这个地址不是歌词服务（HTTP 404），请检查设置中的歌词服务地址。");
        EXPECT_EQ(server.paths(), c.asked);
    }
    // Without an artist only the search is asked: its page says the same.
    LocalHttpServer server([&page](const HttpRequest&) { return page; });
    // The artist-less query sends only the search, and its HTML 404 must give the same message.
    const Result<LyricsAnswer> searched = fetch(server, {"", "夜曲", "", 180});
    ASSERT_FALSE(searched.ok());
    EXPECT_EQ(searched.error().message, "这个地址不是歌词服务（HTTP 404），请检查设置中的歌词服务地址。");
}

TEST_F(LyricsServiceTest, ASlowServiceRunsOutOfTime) {
    // The third HttpAnswer field, 5000 here, holds the reply back far longer than the 300 ms
    // timeout given below.
    LocalHttpServer server([](const HttpRequest&) { return HttpAnswer{200, kSynced, 5000}; });
    QElapsedTimer clock;
    clock.start();
    const Result<LyricsAnswer> answer = fetch(server, kQuery, {.timeout = 300ms});
    ASSERT_FALSE(answer.ok());
    // The timeout has a message of its own, distinct from the other failures.
    EXPECT_EQ(answer.error().message, "歌词服务没有及时回答。");
    // Staying under 4000 ms shows the service's timer ended the wait, not the server's delayed
    // reply.
    EXPECT_LT(clock.elapsed(), 4000);
}

TEST_F(LyricsServiceTest, AHugeAnswerIsRefused) {
    // Valid JSON that would pass as lyrics, were it not too large: with and without its length.
    QByteArray huge = R"({"syncedLyrics":")";
    // The source's "\\n" is a JSON escape, so the body stays one valid JSON string of timed lines.
    // It grows until it passes 3 MiB.
    while (huge.size() < 3 * 1024 * 1024)
        huge += "[00:01.00]la la la la la la la la la la la la\\n";
    huge += R"("})";
    // The fourth HttpAnswer field decides whether the body's length is announced. The cap must
    // hold both when the size is known up front and when it only shows while reading.
    for (const bool sendLength : {true, false}) {
        LocalHttpServer server([&](const HttpRequest&) { return HttpAnswer{200, huge, 0, sendLength}; });
        // The cap is 1 MiB against an answer of about 3 MiB.
        const Result<LyricsAnswer> answer = fetch(server, kQuery, {.maxAnswerBytes = 1024 * 1024});
        ASSERT_FALSE(answer.ok()) << sendLength;
        EXPECT_EQ(answer.error().message, "歌词服务的回答太大，不像是歌词。") << sendLength;
    }
    // The same answer under the cap is taken.
    LocalHttpServer server([&](const HttpRequest&) { return HttpAnswer{200, huge, 0, false}; });
    const Result<LyricsAnswer> taken = fetch(server, kQuery, {.maxAnswerBytes = 4 * 1024 * 1024});
    ASSERT_TRUE(taken.ok()) << taken.error().message.toStdString();
    EXPECT_EQ(taken->kind, LyricsAnswerKind::Timed);
}

// The three bases are port 1 with nothing listening, an ftp scheme and a file scheme. One service
// is reused for all three, so a failed fetch must leave it ready for the next.
TEST_F(LyricsServiceTest, NoServerAndNoAddress) {
    lyrics::LyricsService service;
    for (const QString& base : {QStringLiteral("http://127.0.0.1:1"), QStringLiteral("ftp://example.org"),
                                QStringLiteral("file:///etc")}) {
        std::optional<Result<LyricsAnswer>> answer;
        service.fetch(base, kQuery, [&](Result<LyricsAnswer> result) { answer.emplace(std::move(result)); });
        // A refused connection may answer late, but it has to answer within 5 s.
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000)) << base.toStdString();
        EXPECT_FALSE(answer->ok()) << base.toStdString();
    }
}

TEST_F(LyricsServiceTest, ACancelledDownloadNeverAnswers) {
    // The reply is held back 200 ms, so it is still pending when cancel() runs.
    LocalHttpServer server([](const HttpRequest&) { return HttpAnswer{200, kSynced, 200}; });
    lyrics::LyricsService service;
    int answers = 0;
    service.fetch(server.base(), kQuery, [&](Result<LyricsAnswer>) { ++answers; });
    service.fetch("bad address", kQuery, [&](Result<LyricsAnswer>) { ++answers; });
    // cancel() must silence both pending fetches: the one waiting on the server and the one that
    // would fail on the bad address.
    service.cancel();
    // The 400 ms wait gives the 200 ms reply and any failure report time to arrive, so a leaked
    // callback would have been counted.
    QTest::qWait(400);
    EXPECT_EQ(answers, 0);
}

TEST(LyricsServiceAddress, TheDefaultServiceAndTrailingSlashes) {
    const lyrics::LyricsQuery query{"a", "b", "c", 10};
    EXPECT_EQ(lyrics::lyricsGetAddress("", query).toString(QUrl::FullyEncoded),
              "https://lrclib.net/api/get?artist_name=a&track_name=b&album_name=c&duration=10");
    EXPECT_EQ(
        lyrics::lyricsSearchAddress(" https://lyrics.example/base// ", query).toString(QUrl::FullyEncoded),
        "https://lyrics.example/base/api/search?track_name=b&artist_name=a");
}

TEST(LyricsServiceAddress, HttpsHasATlsBackend) {
    // The default service is reached over HTTPS: Qt's TLS plugin (libqt6network6) must be there.
    EXPECT_TRUE(QSslSocket::supportsSsl()) << QSslSocket::availableBackends().join(", ").toStdString();
}
