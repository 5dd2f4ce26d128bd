#pragma once
// The HTTP side of downloading lyrics from an LRCLIB-compatible service: /api/get with the song's
// artist, title, album and length, then /api/search when the service does not know that exact
// song. Asynchronous on the caller's thread (Qt Network, in the HTTP plugin): nothing waits,
// nothing blocks the window. One download at a time; a deadline covers the whole of it, and an answer larger
// than a lyrics text can be is refused.

#include "HttpPlugin.h"
#include "LrclibAnswer.h"
#include "LyricsQuery.h"

#include "core/common/Result.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>

namespace lyalbum::lyrics {

// Settings section "歌词窗口": the service's base address ("歌词服务", empty: the default) and
// automatic downloads ("自动下载": "Y" or "N", the default).
inline constexpr char16_t kLyricsServiceKey[] = u"歌词服务";
inline constexpr char16_t kAutoDownloadKey[] = u"自动下载";
inline constexpr char kDefaultLyricsService[] = "https://lrclib.net";

// "lyalbum/<version> (+<home page>)": services ask to be told who calls them.
QByteArray lyricsUserAgent();

// The address of /api/get or /api/search under a base address; every value percent-encoded
// (also "+", "&" and "="). An empty base is the default service.
QUrl lyricsGetAddress(const QString& base, const LyricsQuery& query);
QUrl lyricsSearchAddress(const QString& base, const LyricsQuery& query);
// Only http and https addresses with a host are asked.
bool isServiceAddress(const QUrl& url);

struct LyricsServiceOptions {
    std::chrono::milliseconds timeout{10'000};
    qint64 maxAnswerBytes = 1024 * 1024;
    QByteArray userAgent = lyricsUserAgent();
};

class LyricsService : public QObject {
    Q_OBJECT
public:
    // The answer, or why there is none (a Chinese sentence). A song the service does not know is
    // an answer of kind None, not an error.
    using Done = std::function<void(Result<LyricsAnswer>)>;

    explicit LyricsService(LyricsServiceOptions options = {}, QObject* parent = nullptr);
    ~LyricsService() override;

    // Starts a download; done runs later on this object's thread, exactly once, unless the
    // download is cancelled first. A download under way is cancelled.
    void fetch(const QString& baseAddress, const LyricsQuery& query, Done done);
    bool busy() const { return static_cast<bool>(done_); }
    // Drops the download under way; its done never runs.
    void cancel();

private:
    using Then = std::function<void(int status, const QByteArray& body)>;
    void request(const QUrl& url, Then then);
    void answered(HttpAnswer answer, const Then& then);
    void finish(Result<LyricsAnswer> result);
    void dropDownload(); // aborts a download under way
    void afterGet(int status, const QByteArray& body);
    void afterSearch(int status, const QByteArray& body);

    LyricsServiceOptions options_;
    QPointer<QObject> download_;
    QTimer deadline_;
    QString base_;
    LyricsQuery query_;
    Done done_;
    // Counts the downloads begun and dropped, so an answer told later reaches only its own request.
    quint64 generation_ = 0;
};

} // namespace lyalbum::lyrics
