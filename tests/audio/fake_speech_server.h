#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>
#include <QWebSocketServer>

class QTcpSocket;
class QWebSocket;

namespace velmora::testing {

// A binary audio frame as the service sends it: big-endian header length,
// the headers, then the data.
QByteArray audio_frame(const QByteArray& headers, const QByteArray& data);

// A local stand-in for the online voice service on 127.0.0.1 (plain ws://).
// It records every request and answers as its `mode` says.
class FakeSpeechServer : public QObject {
    Q_OBJECT
  public:
    enum class Mode {
        Speak,           // turn.start, audio frames, the empty last frame, turn.end
        GarbageFrame,    // a binary frame too short to hold its header
        NoAudio,         // turn.end without any audio
        Silent,          // accepts the socket and never answers (not even the handshake)
        SilentAfterOpen  // completes the handshake, then says nothing
    };

    explicit FakeSpeechServer(QObject* parent = nullptr);
    bool listen();
    QString url() const;

    Mode mode = Mode::Speak;
    QByteArray audio;        // the MP3 bytes to stream in Speak mode
    int refuse_first = 0;    // answer this many upgrade requests with 403
    QByteArray date_header;  // Date sent with each 403 ("" = none)

    struct Request {
        QByteArray method;
        QUrl url;
        QHash<QByteArray, QByteArray> headers;  // lower-case names
        bool upgrade = false;
    };
    QList<Request> requests;
    QList<QStringList> text_frames;  // per websocket connection
    int upgrades() const;

  private:
    void on_raw_connection();
    void on_socket_connected();
    void answer(QWebSocket* ws, int connection);

    QTcpServer tcp_;
    QWebSocketServer ws_;
};

}  // namespace velmora::testing
