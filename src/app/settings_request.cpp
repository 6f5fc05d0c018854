/*
 * Carries one line each way over a local socket between two processes that use the same channel
 * name. The client blocks while it connects, sends its line and waits for the reply. The server
 * works from its event loop and runs the callback before it writes the answer, so a reply means
 * the callback has returned.
 */
#include "app/settings_request.h"

#include <QDeadlineTimer>
#include <QLocalSocket>

namespace velmora {

namespace {
const QByteArray REQUEST = QByteArrayLiteral("show-settings\n");
const QByteArray ANSWER = QByteArrayLiteral("shown\n");
constexpr int CONNECT_TIMEOUT_MS = 1000;
}  // namespace

SettingsRequestServer::SettingsRequestServer(const QString& name,
                                             std::function<void()> show_settings, QObject* parent)
    : QObject(parent), show_settings_(std::move(show_settings)) {
    // Only this user's own starts may ask.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(name) && server_.serverError() == QAbstractSocket::AddressInUseError) {
        // The socket file of a copy that crashed: the caller holds the lock,
        // so no live copy listens on it.
        QLocalServer::removeServer(name);
        server_.listen(name);
    }
    if (!server_.isListening())
        qWarning("velmora: later starts cannot reach this copy: %s",
                 qPrintable(server_.errorString()));
    connect(&server_, &QLocalServer::newConnection, this, &SettingsRequestServer::_on_connection);
}

void SettingsRequestServer::_on_connection() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            while (socket->canReadLine()) {
                // A request may arrive in pieces: canReadLine leaves an unfinished line buffered
                // until its newline comes. Any other complete line is skipped without an answer.
                if (socket->readLine() != REQUEST) continue;
                if (show_settings_) show_settings_();
                socket->write(ANSWER);
                socket->flush();
            }
            // Nothing sensible is that long: drop it rather than buffer it.
            if (socket->bytesAvailable() > REQUEST.size()) socket->abort();
        });
    }
}

SettingsRequestResult request_settings_window(const QString& name, int answer_timeout_ms) {
    SettingsRequestResult result;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(CONNECT_TIMEOUT_MS)) return result;
    socket.write(REQUEST);
    if (!socket.waitForBytesWritten(CONNECT_TIMEOUT_MS)) return result;
    // From here a timeout or a closed connection no longer clears this flag: the caller sees
    // reached without answered.
    result.reached = true;
    QByteArray reply;
    QDeadlineTimer deadline(answer_timeout_ms);
    while (!reply.contains('\n') && !deadline.hasExpired() &&
           socket.state() == QLocalSocket::ConnectedState) {
        // The time left can drop to 0 after the loop's check, so the wait is kept at 1 ms or more.
        if (socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            reply += socket.readAll();
    }
    // A peer that closes right after answering ends the loop by its state; bytes still buffered
    // are collected here.
    reply += socket.readAll();
    result.answered = reply.startsWith(ANSWER);
    socket.disconnectFromServer();
    return result;
}

}  // namespace velmora
