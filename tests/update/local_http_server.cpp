#include "local_http_server.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace velmora::testing {

LocalHttpServer::LocalHttpServer(QObject* parent) : QObject(parent), server_(new QTcpServer(this)) {
    server_->listen(QHostAddress::LocalHost, 0);
    connect(server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = server_->nextPendingConnection()) {
            auto* buffer = new QByteArray;
            connect(s, &QObject::destroyed, [buffer] { delete buffer; });
            connect(s, &QTcpSocket::readyRead, this, [this, s, buffer] {
                buffer->append(s->readAll());
                if (!buffer->contains("\r\n\r\n")) return;
                s->setProperty("request", *buffer);
                buffer->clear();
                serve(s);
            });
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    });
}

LocalHttpServer::~LocalHttpServer() {
    for (const QPointer<QTcpSocket>& s : held_)
        if (s) s->abort();
}

QString LocalHttpServer::base_url() const {
    return QStringLiteral("http://127.0.0.1:%1/update/").arg(server_->serverPort());
}

void LocalHttpServer::set(const QString& path, const Route& route) { routes_[path] = route; }

void LocalHttpServer::answer(const QString& path, const QByteArray& body, int status) {
    Route r;
    r.status = status;
    r.body = body;
    set(path, r);
}

void LocalHttpServer::silent(const QString& path) {
    Route r;
    r.mode = Route::Silent;
    set(path, r);
}

void LocalHttpServer::stall(const QString& path, const QByteArray& body) {
    Route r;
    r.mode = Route::Stall;
    r.body = body;
    set(path, r);
}

void LocalHttpServer::truncate(const QString& path, const QByteArray& body) {
    Route r;
    r.mode = Route::Truncate;
    r.body = body;
    set(path, r);
}

void LocalHttpServer::drip(const QString& path, const QByteArray& body) {
    Route r;
    r.mode = Route::Drip;
    r.body = body;
    set(path, r);
}

void LocalHttpServer::redirect(const QString& path, const QString& to) {
    Route r;
    r.status = 302;
    r.location = to.toUtf8();
    set(path, r);
}

void LocalHttpServer::serve(QTcpSocket* s) {
    const QByteArray request = s->property("request").toByteArray();
    const QList<QByteArray> lines = request.split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    const QString path = QString::fromUtf8(first.value(1));
    requests << path;
    QByteArray agent;
    for (const QByteArray& l : lines)
        if (l.toLower().startsWith("user-agent:")) agent = l.mid(11).trimmed();
    user_agents << agent;

    const auto it = routes_.constFind(path);
    if (it == routes_.constEnd()) {
        s->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        s->disconnectFromHost();
        return;
    }
    const Route& r = *it;
    if (r.mode == Route::Silent) {
        held_ << s;
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + " X\r\n";
    if (!r.location.isEmpty()) head += "Location: " + r.location + "\r\n";
    head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\nConnection: close\r\n\r\n";
    s->write(head);
    if (r.mode == Route::Drip) {
        held_ << s;
        auto* timer = new QTimer(s);
        auto sent = std::make_shared<qsizetype>(0);
        const QByteArray body = r.body;
        connect(timer, &QTimer::timeout, s, [s, sent, body] {
            if (*sent < body.size()) s->write(body.mid((*sent)++, 1));
        });
        timer->start(50);
        return;
    }
    if (r.mode == Route::Stall || r.mode == Route::Truncate) {
        s->write(r.body.left(r.body.size() / 2));
        if (r.mode == Route::Truncate) {
            s->disconnectFromHost();
        } else {
            held_ << s;
        }
        return;
    }
    s->write(r.body);
    s->disconnectFromHost();
}

}  // namespace velmora::testing
