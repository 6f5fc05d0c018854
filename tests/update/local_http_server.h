#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

namespace velmora::testing {

// A tiny HTTP/1.1 server on 127.0.0.1 for update tests: fixed answers per path,
// or a server that never answers, stalls mid-body or redirects.
class LocalHttpServer : public QObject {
    Q_OBJECT
public:
    struct Route {
        enum Mode { Answer, Silent, Stall, Truncate, Drip } mode = Answer;
        int status = 200;
        QByteArray body;
        QByteArray location;  // a redirect target
    };

    explicit LocalHttpServer(QObject* parent = nullptr);
    ~LocalHttpServer() override;

    // "http://127.0.0.1:<port>/update/".
    QString base_url() const;
    void set(const QString& path, const Route& route);
    void answer(const QString& path, const QByteArray& body, int status = 200);
    void silent(const QString& path);
    // Sends the headers and half of `body`, then nothing.
    void stall(const QString& path, const QByteArray& body);
    void redirect(const QString& path, const QString& to);
    // Promises all of `body`, sends half and hangs up.
    void truncate(const QString& path, const QByteArray& body);
    // Promises all of `body` and sends one byte of it every 50 ms.
    void drip(const QString& path, const QByteArray& body);

    // Paths asked for, in order, and the User-Agent of each request.
    QStringList requests;
    QList<QByteArray> user_agents;

private:
    void serve(QTcpSocket* socket);

    QTcpServer* server_;
    QHash<QString, Route> routes_;
    QList<QPointer<QTcpSocket>> held_;
};

}  // namespace velmora::testing
