// One GET through QNetworkAccessManager, for the lyrics service (src/core/lyrics/HttpPlugin.h).

#include "core/lyrics/HttpPlugin.h"
#include "core/plugins/PluginLibrary.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>

#include <utility>

namespace lyalbum::lyrics {
namespace {

// Replies read in pieces of this size at most, so an endless answer never fills the memory
// before it is counted.
constexpr qint64 kReadBufferBytes = 64 * 1024;

// Holds one request from start to answer: it owns its own network manager as a child, and done is
// called at most once, from finish, with the answer or the reason there is none.
class HttpDownload : public QObject {
public:
    // The GET starts at once, while the object is being constructed, so every signal below is
    // connected before the event loop can deliver any of them.
    HttpDownload(QObject* parent, const HttpGet& request, std::function<void(HttpAnswer)> done)
        : QObject(parent), maxAnswerBytes_(request.maxAnswerBytes), done_(std::move(done)) {
        QNetworkRequest get(request.url);
        get.setHeader(QNetworkRequest::UserAgentHeader, request.userAgent);
        get.setRawHeader("Accept", request.accept);
        // A redirect may lead only within the service asked: another host's answer is not kept.
        get.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
        reply_ = network_->get(get);
        reply_->setReadBufferSize(kReadBufferBytes);
        // A declared length above the cap fails the download before any body arrives. Without a
        // Content-Length header, the counting in received catches an oversized body instead.
        connect(reply_, &QNetworkReply::metaDataChanged, this, [this] {
            const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() > maxAnswerBytes_)
                finish({HttpAnswer::Failure::TooLarge, 0, {}});
        });
        connect(reply_, &QNetworkReply::readyRead, this, &HttpDownload::received);
        connect(reply_, &QNetworkReply::finished, this, &HttpDownload::finished);
    }

    // Reached only while the reply is still held, that is, before finish. Disconnecting first
    // keeps abort's own finished signal from calling back into this object, so done is never
    // called for a download that was deleted.
    ~HttpDownload() override {
        if (reply_) {
            reply_->disconnect(this);
            reply_->abort();
        }
    }

private:
    // The read asks for at most one byte more than the cap, counting what is already held, so the
    // body never grows past the cap plus one. That single extra byte is enough to tell it is too
    // large. For example, with a cap of 100 and 60 bytes held, it reads at most 41.
    void received() {
        if (!reply_)
            return;
        body_ += reply_->read(maxAnswerBytes_ + 1 - body_.size());
        if (body_.size() > maxAnswerBytes_)
            finish({HttpAnswer::Failure::TooLarge, 0, {}});
    }

    // Any bytes still buffered are drained first. That read may itself end the download as
    // TooLarge and clear reply_, hence the check. A status of 0 means no HTTP answer arrived at
    // all. Any real status, 404 included, is passed on as Failure::None with its body.
    void finished() {
        received();
        if (!reply_)
            return;
        const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 0)
            finish({reply_->error() == QNetworkReply::SslHandshakeFailedError
                        ? HttpAnswer::Failure::NoSecureConnection
                        : HttpAnswer::Failure::NoConnection,
                    0,
                    {}});
        else
            finish({HttpAnswer::Failure::None, status, std::exchange(body_, {})});
    }

    // Told once; the reply is dropped first, so nothing more arrives.
    void finish(HttpAnswer answer) {
        // Clearing reply_ first makes any later received, finished or finish return without
        // acting. deleteLater is used because this may run inside one of the reply's own signals.
        if (QNetworkReply* reply = std::exchange(reply_, nullptr)) {
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        }
        // done_ is emptied before the call, so a second finish finds nothing to call.
        if (auto done = std::exchange(done_, {}))
            done(std::move(answer));
    }

    // Deleted together with this object, along with any reply it still owns.
    QNetworkAccessManager* network_ = new QNetworkAccessManager(this);
    // A QPointer, so it becomes null if the reply is destroyed elsewhere rather than left
    // dangling.
    QPointer<QNetworkReply> reply_;
    qint64 maxAnswerBytes_;
    QByteArray body_;
    std::function<void(HttpAnswer)> done_;
};

// The caller's parent owns the object. Deleting it before the answer cancels the request without
// calling done.
QObject* get(QObject* parent, const HttpGet& request, std::function<void(HttpAnswer)> done) {
    return new HttpDownload(parent, request, std::move(done));
}

const HttpPlugin kTable{get};

} // namespace
} // namespace lyalbum::lyrics

// The table is handed out through plugins::tableFor together with the caller's stamp.
extern "C" Q_DECL_EXPORT const void* lyalbumPluginTable(const char* stamp) {
    return lyalbum::plugins::tableFor(stamp, lyalbum::lyrics::kTable);
}
