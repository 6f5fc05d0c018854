/*
 * Plays the voice service for the client tests on one local port. A plain TCP server takes each
 * connection and looks at the request head without consuming it, so it can record the request and
 * then refuse it, leave it unanswered or pass the same socket to the websocket server for the
 * handshake. After that, text messages are kept per connection, and the second one sets off the
 * answer that the mode selects.
 */
#include "fake_speech_server.h"

#include <QTcpSocket>
#include <QWebSocket>

namespace velmora::testing {

QByteArray audio_frame(const QByteArray& headers, const QByteArray& data) {
    QByteArray f;
    // High byte first, and the headers alone are counted: 300 bytes give 0x01 0x2C.
    f.append(char(headers.size() >> 8));
    f.append(char(headers.size() & 0xFF));
    return f + headers + data;
}

FakeSpeechServer::FakeSpeechServer(QObject* parent)
    : QObject(parent), ws_(QStringLiteral("fake"), QWebSocketServer::NonSecureMode) {
    // Only tcp_ listens; ws_ gets its sockets through handleConnection().
    connect(&tcp_, &QTcpServer::newConnection, this, &FakeSpeechServer::on_raw_connection);
    connect(&ws_, &QWebSocketServer::newConnection, this, &FakeSpeechServer::on_socket_connected);
}

// No port is given, so the system picks a free one. url() needs that port and is useful only after
// this succeeds.
bool FakeSpeechServer::listen() { return tcp_.listen(QHostAddress::LocalHost); }

QString FakeSpeechServer::url() const {
    return QStringLiteral("ws://127.0.0.1:%1/speech/v1").arg(tcp_.serverPort());
}

int FakeSpeechServer::upgrades() const {
    int n = 0;
    for (const Request& r : requests) n += r.upgrade;
    return n;
}

void FakeSpeechServer::on_raw_connection() {
    while (QTcpSocket* s = tcp_.nextPendingConnection()) {
        auto handle = [this, s]() {
            // peek() leaves the bytes in the socket, because the websocket server must read the
            // same head for its handshake.
            const QByteArray head = s->peek(64 * 1024);
            const int end = head.indexOf("\r\n\r\n");
            // The head can arrive in pieces; the next readyRead tries again from the start.
            if (end < 0) return;
            // One head is recorded per socket. This drops the links to this server only, so the
            // socket's own deleteLater link stays.
            s->disconnect(this);
            Request r;
            const QList<QByteArray> lines = head.left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            r.method = first.value(0);
            r.url = QUrl(QString::fromLatin1(first.value(1)));
            for (int i = 1; i < lines.size(); ++i) {
                const int colon = lines[i].indexOf(':');
                if (colon > 0)
                    r.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                     lines[i].mid(colon + 1).trimmed());
            }
            r.upgrade = r.headers.value("upgrade").toLower() == "websocket";
            requests.append(r);
            // The request is already in the list and counts itself: with refuse_first = 1 the
            // first upgrade gives 1 <= 1 and is refused, the second gives 2 <= 1 and passes.
            const bool refuse = !r.upgrade || upgrades() <= refuse_first;
            if (refuse) {
                QByteArray reply = "HTTP/1.1 403 Forbidden\r\n";
                if (!date_header.isEmpty()) reply += "Date: " + date_header + "\r\n";
                reply += "Content-Length: 0\r\nConnection: close\r\n\r\n";
                s->write(reply);
                s->disconnectFromHost();
                return;
            }
            if (mode == Mode::Silent) return;  // keep the socket, say nothing
            ws_.handleConnection(s);
            // The request is already buffered; let the websocket server see it.
            if (s->bytesAvailable()) emit s->readyRead();
        };
        connect(s, &QTcpSocket::readyRead, this, handle);
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    }
}

void FakeSpeechServer::on_socket_connected() {
    while (QWebSocket* ws = ws_.nextPendingConnection()) {
        // The handler captures an index, since a reference into the list could dangle once another
        // connection appends.
        const int connection = int(text_frames.size());
        text_frames.append(QStringList());
        connect(ws, &QWebSocket::textMessageReceived, this,
                [this, ws, connection](const QString& m) {
                    text_frames[connection].append(m);
                    // Testing for exactly two messages sends the answer once, however many follow.
                    if (text_frames[connection].size() == 2) answer(ws, connection);
                });
        connect(ws, &QWebSocket::disconnected, ws, &QObject::deleteLater);
    }
}

void FakeSpeechServer::answer(QWebSocket* ws, int connection) {
    Q_UNUSED(connection);
    const QByteArray id = "X-RequestId:1\r\n";
    switch (mode) {
        case Mode::Silent:
        case Mode::SilentAfterOpen:
            return;
        case Mode::GarbageFrame:
            ws->sendTextMessage(QString::fromLatin1(id + "Path:turn.start\r\n\r\n{}"));
            ws->sendBinaryMessage(QByteArray("\x07"));
            ws->sendTextMessage(QString::fromLatin1(id + "Path:turn.end\r\n\r\n{}"));
            return;
        case Mode::NoAudio:
            ws->sendTextMessage(QString::fromLatin1(id + "Path:turn.start\r\n\r\n{}"));
            ws->sendTextMessage(QString::fromLatin1(id + "Path:turn.end\r\n\r\n{}"));
            return;
        case Mode::Speak:
            break;
    }
    ws->sendTextMessage(
        QString::fromLatin1(id + "Content-Type:application/json\r\nPath:turn.start\r\n\r\n{}"));
    ws->sendTextMessage(QString::fromLatin1(id + "Path:response\r\n\r\n{}"));
    const QByteArray typed = id + "Content-Type:audio/mpeg\r\nX-StreamId:9\r\nPath:audio\r\n";
    // An odd size puts the spare byte in the second part: 5 bytes go out as 2 and 3.
    const int half = int(audio.size() / 2);
    ws->sendBinaryMessage(audio_frame(typed, audio.left(half)));
    ws->sendTextMessage(QString::fromLatin1(id + "Path:audio.metadata\r\n\r\n{\"Metadata\":[]}"));
    ws->sendBinaryMessage(audio_frame(typed, audio.mid(half)));
    ws->sendBinaryMessage(audio_frame(id + "Path:audio\r\n", QByteArray()));
    ws->sendTextMessage(QString::fromLatin1(id + "Path:turn.end\r\n\r\n{}"));
}

}  // namespace velmora::testing
