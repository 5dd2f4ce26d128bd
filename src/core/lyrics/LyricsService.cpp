/*
 * Looks up lyrics over HTTP. fetch() starts the deadline and asks /api/get, or only /api/search
 * when the query has no artist. afterGet() falls back to /api/search when the service lacks that
 * exact song or returns another one, and afterSearch() picks a record or settles for an empty
 * answer. Every request passes through request() and answered(), and every path ends in finish(),
 * which stops the deadline, drops the download and runs the stored callback at most once. The
 * generation counter, raised by each dropDownload(), silences callbacks of dropped or replaced
 * downloads.
 */
#include "LyricsService.h"

#include "HttpPlugin.h"
#include "WebSearch.h"

#include "core/plugins/PluginLibrary.h"

namespace lyalbum::lyrics {
namespace {

QString baseOf(const QString& base) {
    QString address = base.trimmed();
    if (address.isEmpty())
        address = QString::fromLatin1(kDefaultLyricsService);
    while (address.endsWith(u'/'))
        address.chop(1);
    return address;
}

// Only the value is percent-encoded; the name is used as given.
QString queryItem(QStringView name, const QString& value) {
    return name + u'=' + encodeForUrl(value);
}

QUrl addressOf(const QString& base, QStringView path, const QStringList& items) {
    // Already percent-encoded: strict mode keeps "%2B" a plus sign instead of a blank.
    QUrl url(baseOf(base) + path);
    url.setQuery(items.join(u'&'), QUrl::StrictMode);
    return url;
}

Error tooLarge() {
    return Error{ErrorKind::Damaged, QStringLiteral("歌词服务的回答太大，不像是歌词。")};
}

// A 404 that is not the service's own answer: a web server without the lyrics API.
Error notAService() {
    return Error{ErrorKind::InvalidInput,
                 QStringLiteral("这个地址不是歌词服务（HTTP 404），请检查设置中的歌词服务地址。")};
}

// The status goes into the message as a number, so a 500 reads as HTTP 500.
Error httpError(int status) {
    return Error{ErrorKind::Io, QStringLiteral("歌词服务回答出错（HTTP %1）。").arg(status)};
}

} // namespace

QByteArray lyricsUserAgent() {
    return QByteArrayLiteral("lyalbum/" LYALBUM_VERSION " (+" LYALBUM_HOMEPAGE ")");
}

// Artist, title and album are always sent, even when empty; the duration only when the query has
// one.
QUrl lyricsGetAddress(const QString& base, const LyricsQuery& query) {
    QStringList items{queryItem(u"artist_name", query.artist), queryItem(u"track_name", query.title),
                      queryItem(u"album_name", query.album)};
    if (query.durationSeconds)
        items.append(queryItem(u"duration", QString::number(*query.durationSeconds)));
    return addressOf(base, u"/api/get", items);
}

QUrl lyricsSearchAddress(const QString& base, const LyricsQuery& query) {
    // Only the title is always sent; an empty artist is left out rather than sent blank.
    QStringList items{queryItem(u"track_name", query.title)};
    if (!query.artist.isEmpty())
        items.append(queryItem(u"artist_name", query.artist));
    return addressOf(base, u"/api/search", items);
}

bool isServiceAddress(const QUrl& url) {
    // A relative address or a "file:" one fails here, and request() then reports an invalid
    // address instead of downloading.
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") && !url.host().isEmpty();
}

LyricsService::LyricsService(LyricsServiceOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {
    // Started once per fetch(), the single deadline covers the get and any search that follows it;
    // its timeout ends the whole fetch through finish().
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        finish(Error{ErrorKind::Io, QStringLiteral("歌词服务没有及时回答。")});
    });
}

LyricsService::~LyricsService() {
    // Raises the generation and clears done_, so an answer or queued error arriving later does
    // nothing.
    cancel();
}

void LyricsService::fetch(const QString& baseAddress, const LyricsQuery& query, Done done) {
    // The previous download is dropped first, so its done never runs and only this one's can.
    cancel();
    base_ = baseAddress;
    query_ = query;
    done_ = std::move(done);
    deadline_.start(options_.timeout);
    // Without an artist the exact lookup cannot match: the search alone is asked.
    if (query.artist.isEmpty())
        request(lyricsSearchAddress(base_, query_),
                [this](int status, const QByteArray& body) { afterSearch(status, body); });
    else
        request(lyricsGetAddress(base_, query_),
                [this](int status, const QByteArray& body) { afterGet(status, body); });
}

void LyricsService::cancel() {
    deadline_.stop();
    dropDownload();
    // With done_ empty, busy() reports false and any later finish() finds nothing to call.
    done_ = {};
}

void LyricsService::request(const QUrl& url, Then then) {
    // The previous download is dropped before a new one starts, so the get's leftover and the
    // search never overlap.
    dropDownload();
    // Told later, as every answer is: the caller never hears back inside fetch().
    const auto finishLater = [this](Error error) {
        QMetaObject::invokeMethod(
            this,
            [this, generation = generation_, error = std::move(error)] {
                if (generation == generation_)
                    finish(error);
            },
            Qt::QueuedConnection);
    };
    if (!isServiceAddress(url)) {
        finishLater(Error{ErrorKind::InvalidInput, QStringLiteral("歌词服务的地址无效。")});
        return;
    }
    const HttpPlugin* http = plugins::plugin<HttpPlugin>();
    if (!http) {
        finishLater(
            Error{ErrorKind::Io, QStringLiteral("本程序的网络组件缺失，无法下载歌词，请重新安装本程序。")});
        return;
    }
    // The answer is capped at options_.maxAnswerBytes; the callback checks its captured generation
    // so only the latest request's answer is handled.
    download_ = http->get(this, HttpGet{url, options_.userAgent, "application/json", options_.maxAnswerBytes},
                          [this, generation = generation_, then = std::move(then)](HttpAnswer answer) {
                              if (generation == generation_)
                                  answered(std::move(answer), then);
                          });
}

void LyricsService::answered(HttpAnswer answer, const Then& then) {
    // Dropped on entry, so a then() that calls request() again starts from a clean state; a
    // completed transfer reaches then() whatever its status.
    dropDownload();
    switch (answer.failure) {
    case HttpAnswer::Failure::None:
        then(answer.status, answer.body);
        return;
    case HttpAnswer::Failure::TooLarge:
        finish(tooLarge());
        return;
    case HttpAnswer::Failure::NoSecureConnection:
        finish(Error{ErrorKind::Io, QStringLiteral("无法与歌词服务建立安全连接。")});
        return;
    case HttpAnswer::Failure::NoConnection:
        // NoConnection falls through to the shared message after the switch.
        break;
    }
    finish(Error{ErrorKind::Io, QStringLiteral("无法连接歌词服务，请检查网络。")});
}

void LyricsService::afterGet(int status, const QByteArray& body) {
    // A 404 whose body is the service's own not-found means the exact song is unknown, so the
    // search is tried; any other 404 means the base address is no lyrics service.
    if (status == 404) {
        if (!isServiceNotFound(body)) {
            finish(notAService());
            return;
        }
        request(lyricsSearchAddress(base_, query_),
                [this](int searchStatus, const QByteArray& answer) { afterSearch(searchStatus, answer); });
        return;
    }
    if (status != 200) {
        finish(httpError(status));
        return;
    }
    const Result<LrclibRecord> record = parseLrclibRecord(body);
    // A body that does not parse as a record ends the fetch with the parser's error.
    if (!record) {
        finish(record.error());
        return;
    }
    // Another song's lyrics (another length, another name) would be kept for good: the search
    // may still find this one's.
    if (!answersQuery(record.value(), query_, NameMatch::Exactly)) {
        request(lyricsSearchAddress(base_, query_),
                [this](int searchStatus, const QByteArray& answer) { afterSearch(searchStatus, answer); });
        return;
    }
    finish(answerOfRecord(record.value()));
}

void LyricsService::afterSearch(int status, const QByteArray& body) {
    // Here the service's own 404 means nothing was found: an empty LyricsAnswer, not an error.
    if (status == 404) {
        if (isServiceNotFound(body))
            finish(LyricsAnswer{});
        else
            finish(notAService());
        return;
    }
    if (status != 200) {
        finish(httpError(status));
        return;
    }
    // The query's duration and the query itself steer the choice among results; an empty optional
    // means none fits, again an empty answer.
    const Result<std::optional<LrclibRecord>> found =
        pickLrclibSearchResult(body, query_.durationSeconds, &query_);
    if (!found) {
        finish(found.error());
        return;
    }
    finish(found->has_value() ? answerOfRecord(found.value().value()) : LyricsAnswer{});
}

void LyricsService::finish(Result<LyricsAnswer> result) {
    // Stopping and dropping come before the callback, so done may start another fetch() from
    // inside it.
    deadline_.stop();
    dropDownload();
    // std::exchange empties done_ before the call, so a second finish, such as the deadline after
    // an answer, finds nothing and done runs at most once.
    if (const Done done = std::exchange(done_, {}))
        done(std::move(result));
}

void LyricsService::dropDownload() {
    // Whatever it may still tell is of an older generation and goes nowhere. Deleted later: the
    // download may be the one telling its answer just now.
    ++generation_;
    // QPointer is already null if the download object was destroyed; then nothing is deleted.
    if (QObject* download = std::exchange(download_, nullptr))
        download->deleteLater();
}

} // namespace lyalbum::lyrics
