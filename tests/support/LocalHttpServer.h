/*
 * Serves scripted HTTP answers on a loopback port. Each new connection goes to serve, which
 * gathers bytes until the header ends, parses the request line and User-Agent, records the request
 * and asks the handler for an answer. It sends that answer after its delay and then closes.
 * Request bodies are never read.
 */
#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests that talk to a web service: never the network.
// Each request is answered by the test's handler (status, body, an optional delay), and every
// request is recorded. One request per connection; the answer closes it.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <memory>

namespace lyalbum::test {

struct HttpRequest {
    QByteArray method;
    QString path;
    QByteArray rawQuery; // as sent, still percent-encoded
    QUrlQuery query;
    QByteArray userAgent;
    QString item(const QString& name) const { return query.queryItemValue(name, QUrl::FullyDecoded); }
    bool hasItem(const QString& name) const { return query.hasQueryItem(name); }
};

struct HttpAnswer {
    int status = 200;
    QByteArray body;
    int delayMs = 0;
    bool sendLength = true;   // without it the body ends when the connection closes
    QByteArray location = {}; // a redirect's target
};

class LocalHttpServer {
public:
    using Handler = std::function<HttpAnswer(const HttpRequest&)>;

    explicit LocalHttpServer(Handler handler) : handler_(std::move(handler)) {
        // No port is given, so the system picks a free one, and base() reads it back.
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            // Drains every pending connection, since one signal can stand for several.
            while (QTcpSocket* socket = server_.nextPendingConnection())
                serve(socket);
        });
    }

    bool listening() const { return server_.isListening(); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    const QList<HttpRequest>& requests() const { return requests_; }
    QStringList paths() const {
        QStringList paths;
        for (const HttpRequest& request : requests_)
            paths.append(request.path);
        return paths;
    }

private:
    void serve(QTcpSocket* socket) {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Shared by the readyRead calls of one connection, so a header split across several reads
        // is gathered.
        auto head = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, head] {
            // Once answered, head ends in the blank line, so later bytes on this connection are
            // ignored.
            if (head->endsWith("\r\n\r\n"))
                return; // answered already
            *head += socket->readAll();
            if (!head->contains("\r\n\r\n"))
                return;
            // Drops any body bytes that arrived with the header.
            head->truncate(head->indexOf("\r\n\r\n") + 4);
            const HttpRequest request = parse(*head);
            requests_.append(request);
            // The handler runs at once; only the sending waits for delayMs.
            const HttpAnswer answer = handler_(request);
            // The client may close during the delay, which deletes the socket; the guard then
            // skips sending.
            const QPointer<QTcpSocket> guarded(socket);
            QTimer::singleShot(answer.delayMs, socket, [guarded, answer] {
                if (guarded)
                    send(*guarded, answer);
            });
        });
    }

    static HttpRequest parse(const QByteArray& head) {
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        HttpRequest request;
        request.method = requestLine.value(0);
        // The target is resolved against a dummy origin so QUrl splits path and query. For
        // example, "/find?q=a%20b" gives path "/find" and item "q" = "a b".
        const QUrl url(QStringLiteral("http://localhost") + QString::fromLatin1(requestLine.value(1)));
        request.path = url.path();
        request.rawQuery = requestLine.value(1).mid(requestLine.value(1).indexOf('?') + 1);
        request.query = QUrlQuery(url);
        for (const QByteArray& line : lines) {
            // Matches case-insensitively. mid(11) skips "user-agent:", and trimmed drops the space
            // and the '\r' left by splitting on '\n'.
            if (line.toLower().startsWith("user-agent:"))
                request.userAgent = line.mid(11).trimmed();
        }
        return request;
    }

    static void send(QTcpSocket& socket, const HttpAnswer& answer) {
        // The reason phrase is a fixed word and every answer is labelled JSON. Connection: close
        // keeps the one-request-per-connection rule.
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\n" +
                           "Content-Type: application/json\r\nConnection: close\r\n";
        if (answer.sendLength)
            reply += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        if (!answer.location.isEmpty())
            reply += "Location: " + answer.location + "\r\n";
        reply += "\r\n" + answer.body;
        socket.write(reply);
        // Closes once the written bytes are sent, which is what ends a body sent without
        // Content-Length.
        socket.disconnectFromHost();
    }

    Handler handler_;
    QTcpServer server_;
    QList<HttpRequest> requests_;
};

} // namespace lyalbum::test
