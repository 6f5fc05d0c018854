#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryFile>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

namespace velmora::testing {

// A local port that refuses every connection: bound, so nothing else can take
// it while the test runs, but never listening.
class RefusingPort {
  public:
    RefusingPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), len) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port_ = ntohs(a.sin_port);
    }
    ~RefusingPort() {
        if (fd_ >= 0) ::close(fd_);
    }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    bool ok() const { return port_ != 0; }
    QString url() const { return QStringLiteral("ws://127.0.0.1:%1/speech/v1").arg(port_); }

  private:
    int fd_ = -1;
    int port_ = 0;
};

// Collects what the process writes to its error output while it exists.
class ErrorOutput {
  public:
    ErrorOutput() {
        std::fflush(stderr);
        saved_ = ::dup(2);
        if (file_.open()) ::dup2(file_.handle(), 2);
    }
    ~ErrorOutput() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            ::dup2(saved_, 2);
            ::close(saved_);
        }
    }
    ErrorOutput(const ErrorOutput&) = delete;
    ErrorOutput& operator=(const ErrorOutput&) = delete;

    // How many lines written so far contain `marker`.
    int lines_with(const QString& marker) const {
        std::fflush(stderr);
        QFile f(file_.fileName());
        if (!f.open(QIODevice::ReadOnly)) return -1;
        int n = 0;
        for (const QByteArray& line : f.readAll().split('\n'))
            n += QString::fromUtf8(line).contains(marker);
        return n;
    }

  private:
    QTemporaryFile file_;
    int saved_ = -1;
};

}  // namespace velmora::testing
