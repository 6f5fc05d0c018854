#include "update/update_http.h"

#include "update/tls_preload.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <climits>
#include <memory>

namespace velmora {

UpdateHttp::UpdateHttp(QObject* parent) : QObject(parent), nam_(new QNetworkAccessManager(this)) {}

UpdateHttp::~UpdateHttp() {
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
    }
}

QNetworkReply* UpdateHttp::start(const QString& url, int idle_timeout_ms) {
    QNetworkRequest req{QUrl(url)};
    // Qt ends the request after this long without any data.
    req.setTransferTimeout(idle_timeout_ms);
    req.setRawHeader("User-Agent", "VelmoraUpdater/1.0");
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     QNetworkRequest::SameOriginRedirectPolicy);
    req.setMaximumRedirectsAllowed(5);
    abort_reason_.clear();
    QNetworkReply* reply = nam_->get(req);
    reply_ = reply;
    return reply;
}

void UpdateHttp::when_ready(Done done, std::function<void()> go) {
    waiting_ = true;
    abort_reason_.clear();
    TlsPreload::when_ready(this, [this, done = std::move(done), go = std::move(go)] {
        waiting_ = false;
        if (!abort_reason_.isEmpty()) {
            FetchResult r;
            r.error = abort_reason_;
            done(r);
            return;
        }
        go();
    });
}

void UpdateHttp::abort(const QString& reason) {
    if (waiting_) {
        abort_reason_ = reason;
        return;
    }
    if (!reply_) return;
    abort_reason_ = reason;
    reply_->abort();
}

namespace {
// The player reads this under the failure message: one short Korean line,
// never Qt's English text.
QString reply_error(QNetworkReply* reply) {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 400) return QStringLiteral("서버 응답 오류 (HTTP %1)").arg(status);
    switch (reply->error()) {
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("서버가 잘못된 곳으로 넘겨주었습니다.");
    case QNetworkReply::OperationCanceledError:  // Qt's own transfer time-out
    case QNetworkReply::TimeoutError:
        return QStringLiteral("서버가 응답하지 않습니다.");
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("서버가 연결을 거부했습니다.");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("서버가 연결을 끊었습니다.");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("서버를 찾을 수 없습니다.");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("서버와 보안 연결을 맺지 못했습니다.");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return QStringLiteral("네트워크에 연결할 수 없습니다.");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return QStringLiteral("프록시 서버에 연결하지 못했습니다.");
    case QNetworkReply::ProtocolUnknownError:
        return QStringLiteral("지원하지 않는 주소입니다.");
    default:
        return QStringLiteral("서버와 통신하지 못했습니다 (오류 %1).").arg(int(reply->error()));
    }
}
}  // namespace

void UpdateHttp::fetch(const QString& url, int timeout_ms, qint64 max_bytes, Done done) {
    when_ready(done, [this, url, timeout_ms, max_bytes, done] {
        fetch_now(url, timeout_ms, max_bytes, done);
    });
}

void UpdateHttp::fetch_now(const QString& url, int timeout_ms, qint64 max_bytes, Done done) {
    QNetworkReply* reply = start(url, timeout_ms);
    auto body = std::make_shared<QByteArray>();
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this,
            [this] { abort(QStringLiteral("서버가 응답하지 않습니다.")); });
    timer->start(timeout_ms);
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, body, max_bytes] {
        body->append(reply->read(max_bytes + 1 - body->size()));
        if (body->size() > max_bytes) abort(QStringLiteral("서버 응답이 너무 큽니다."));
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, body, max_bytes, done] {
        reply->deleteLater();
        FetchResult r;
        if (!abort_reason_.isEmpty()) {
            r.error = abort_reason_;
        } else if (reply->error() != QNetworkReply::NoError) {
            r.error = reply_error(reply);
        } else {
            body->append(reply->read(max_bytes + 1 - body->size()));
            if (body->size() > max_bytes) {
                r.error = QStringLiteral("서버 응답이 너무 큽니다.");
            } else {
                r.ok = true;
                r.body = *body;
            }
        }
        done(r);
    });
}

void UpdateHttp::download(const QString& url, const QString& path, int idle_timeout_ms,
                          qint64 max_bytes, qint64 total_timeout_ms, Progress progress,
                          Done done) {
    when_ready(done, [=, this] {
        download_now(url, path, idle_timeout_ms, max_bytes, total_timeout_ms, progress, done);
    });
}

void UpdateHttp::download_now(const QString& url, const QString& path, int idle_timeout_ms,
                              qint64 max_bytes, qint64 total_timeout_ms, Progress progress,
                              Done done) {
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        FetchResult r;
        r.error = QStringLiteral("다운로드 파일을 만들지 못했습니다: ") + file->errorString();
        QTimer::singleShot(0, this, [done, r] { done(r); });
        return;
    }
    QNetworkReply* reply = start(url, idle_timeout_ms);
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, this,
            [this] { abort(QStringLiteral("서버가 너무 느립니다.")); });
    deadline->start(int(qMin<qint64>(total_timeout_ms, INT_MAX)));
    auto written = std::make_shared<qint64>(0);
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, file, written, max_bytes] {
        const QByteArray chunk = reply->readAll();
        *written += chunk.size();
        if (*written > max_bytes) {
            abort(QStringLiteral("업데이트 파일이 너무 큽니다."));
            return;
        }
        if (file->write(chunk) != chunk.size())
            abort(QStringLiteral("다운로드 파일을 저장하지 못했습니다: ") + file->errorString());
    });
    connect(reply, &QNetworkReply::downloadProgress, this,
            [progress](qint64 got, qint64 total) {
                if (progress) progress(got, total);
            });
    connect(reply, &QNetworkReply::finished, this, [this, reply, file, done] {
        reply->deleteLater();
        FetchResult r;
        if (!abort_reason_.isEmpty()) {
            r.error = abort_reason_;
        } else if (reply->error() != QNetworkReply::NoError) {
            r.error = reply_error(reply);
        } else {
            const QByteArray rest = reply->readAll();
            if (file->write(rest) != rest.size() || !file->flush())
                r.error = QStringLiteral("다운로드 파일을 저장하지 못했습니다: ") + file->errorString();
            else
                r.ok = true;
        }
        file->close();
        done(r);
    });
}

}  // namespace velmora
