#pragma once
// The table of the HTTP plugin (lyalbum_http, src/plugins/http): one GET through Qt Network, whose
// libraries (Kerberos, libproxy and the rest) a start need not map; loaded with the first lyrics
// download. Change kStamp whenever the table changes.

#include <QByteArray>
#include <QUrl>

#include <functional>

class QObject;

namespace lyalbum::lyrics {

struct HttpGet {
    QUrl url;
    QByteArray userAgent;
    QByteArray accept;
    qint64 maxAnswerBytes = 0; // a longer answer is cut off and told as too large
};

struct HttpAnswer {
    enum class Failure { None, TooLarge, NoConnection, NoSecureConnection };
    Failure failure = Failure::None;
    int status = 0; // the HTTP status when failure is None
    QByteArray body;
};

struct HttpPlugin {
    static constexpr char kFamily[] = "http";
    static constexpr char kStamp[] = "lyalbum http 1";

    // Starts the GET on the caller's thread and returns the download, a child of parent: done runs
    // later on that thread, exactly once, unless the download is deleted first, which aborts it.
    // A redirect is followed only within the same origin.
    QObject* (*get)(QObject* parent, const HttpGet& request, std::function<void(HttpAnswer)> done);
};

} // namespace lyalbum::lyrics
