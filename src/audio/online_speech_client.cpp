#include "audio/online_speech_client.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QWebSocket>

#include "audio/speech_workers.h"

#include "base/clock.h"
#include "audio/speech_protocol.h"
#include "audio/speech_token.h"

namespace velmora {

namespace {
// How often a request in flight looks whether the program is ending.
constexpr int CANCEL_POLL_MS = 50;

qint64 now_ms() {
    static QElapsedTimer t;
    static const bool started = (t.start(), true);
    Q_UNUSED(started);
    return t.elapsed();
}

void add_common_headers(QNetworkRequest& req, const SpeechServiceSettings& s) {
    req.setRawHeader("Pragma", "no-cache");
    req.setRawHeader("Cache-Control", "no-cache");
    req.setRawHeader("User-Agent", s.user_agent.toUtf8());
    req.setRawHeader("Accept-Encoding", "gzip, deflate, br, zstd");
    req.setRawHeader("Accept-Language", "en-US,en;q=0.9");
    req.setRawHeader("Cookie", ("muid=" + speech::new_muid() + ";").toLatin1());
}

// QWebSocket does not expose the refused handshake's status; its error text names it.
bool is_forbidden(const QString& error_text) {
    static const QRegularExpression code(QStringLiteral("\\b403\\b"));
    return code.match(error_text).hasMatch();
}
}  // namespace

OnlineSpeechClient::OnlineSpeechClient(SpeechServiceSettings settings)
    : settings_(std::move(settings)) {}

QString OnlineSpeechClient::connection_url() const {
    QUrl url(settings_.url);
    QUrlQuery q;
    const qint64 t = clock::wall_ms() / 1000 + speech_clock_skew_s();
    q.addQueryItem(QStringLiteral("TrustedClientToken"), settings_.trusted_client_token);
    q.addQueryItem(QStringLiteral("ConnectionId"), speech::new_id());
    q.addQueryItem(QStringLiteral("Sec-MS-GEC"),
                   speech_gec_token(t, settings_.trusted_client_token));
    q.addQueryItem(QStringLiteral("Sec-MS-GEC-Version"), settings_.gec_version);
    url.setQuery(q);
    return url.toString(QUrl::FullyEncoded);
}

bool OnlineSpeechClient::synthesize(const QString& text, const QString& voice, const QString& rate,
                                    const QString& out_path) {
    const QStringList pieces = speech::prepare_text(text);
    if (pieces.isEmpty() || voice.trimmed().isEmpty() || out_path.isEmpty()) return false;
    if (speech_cancel_requested()) return false;
    const qint64 deadline = now_ms() + settings_.total_timeout_ms;
    QByteArray audio;
    for (const QString& piece : pieces) {
        Outcome o = fetch_piece(piece, voice, rate, deadline, audio);
        if (o == Outcome::Forbidden) {
            // Our clock may be off: learn the service's time once and try again.
            const std::optional<qint64> server = server_time_s(deadline);
            if (!server) return false;
            add_speech_clock_skew_s(*server - clock::wall_ms() / 1000 - speech_clock_skew_s());
            o = fetch_piece(piece, voice, rate, deadline, audio);
        }
        if (o != Outcome::Ok) return false;
    }
    if (audio.isEmpty()) return false;
    // Written under a temporary name and renamed at the end: a failure leaves no file.
    QSaveFile file(out_path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(audio) != audio.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

OnlineSpeechClient::Outcome OnlineSpeechClient::fetch_piece(const QString& piece,
                                                            const QString& voice,
                                                            const QString& rate, qint64 deadline_ms,
                                                            QByteArray& audio) {
    const qint64 remaining = deadline_ms - now_ms();
    if (remaining <= 0) return Outcome::Failed;

    QEventLoop loop;
    QWebSocket ws(settings_.origin);
    QNetworkRequest req(QUrl(connection_url(), QUrl::StrictMode));
    add_common_headers(req, settings_);

    bool opened = false, finished = false, failed = false;
    QString error_text;
    QByteArray piece_audio;

    QTimer connect_timer, total_timer;
    connect_timer.setSingleShot(true);
    total_timer.setSingleShot(true);
    QObject::connect(&connect_timer, &QTimer::timeout, &loop, [&] {
        failed = true;
        loop.quit();
    });
    QObject::connect(&total_timer, &QTimer::timeout, &loop, [&] {
        failed = true;
        loop.quit();
    });
    // The program's end does not wait for the service's time-outs.
    QTimer cancel_poll;
    cancel_poll.setInterval(CANCEL_POLL_MS);
    QObject::connect(&cancel_poll, &QTimer::timeout, &loop, [&] {
        if (!speech_cancel_requested()) return;
        failed = true;
        loop.quit();
    });
    cancel_poll.start();

    QObject::connect(&ws, &QWebSocket::connected, &loop, [&] {
        opened = true;
        connect_timer.stop();
        const QString date = speech::js_date(clock::wall_ms());
        ws.sendTextMessage(speech::speech_config_frame(date));
        ws.sendTextMessage(speech::ssml_frame(speech::new_id(), date, voice, rate, piece));
    });
    QObject::connect(&ws, &QWebSocket::textMessageReceived, &loop, [&](const QString& frame) {
        if (speech::text_frame_path(frame) != QStringLiteral("turn.end")) return;
        finished = true;
        loop.quit();
    });
    QObject::connect(&ws, &QWebSocket::binaryMessageReceived, &loop, [&](const QByteArray& f) {
        if (speech::read_audio_frame(f, piece_audio) == speech::AudioFrame::Bad) {
            failed = true;
            loop.quit();
        }
    });
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    QObject::connect(&ws, &QWebSocket::errorOccurred, &loop, [&](QAbstractSocket::SocketError) {
#else
    QObject::connect(&ws, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), &loop,
                     [&](QAbstractSocket::SocketError) {
#endif
        error_text = ws.errorString();
        failed = true;
        loop.quit();
    });
    QObject::connect(&ws, &QWebSocket::disconnected, &loop, [&] {
        failed = true;
        loop.quit();
    });

    connect_timer.start(settings_.connect_timeout_ms);
    total_timer.start(int(remaining));
    ws.open(req);
    if (!finished && !failed) loop.exec();

    ws.disconnect(&loop);
    ws.abort();
    if (finished && !failed && !piece_audio.isEmpty()) {
        audio += piece_audio;
        return Outcome::Ok;
    }
    if (!opened && is_forbidden(error_text)) return Outcome::Forbidden;
    return Outcome::Failed;
}

std::optional<qint64> OnlineSpeechClient::server_time_s(qint64 deadline_ms) {
    const qint64 remaining = deadline_ms - now_ms();
    if (remaining <= 0) return std::nullopt;
    QUrl url(connection_url(), QUrl::StrictMode);
    url.setScheme(url.scheme() == QStringLiteral("wss") ? QStringLiteral("https")
                                                        : QStringLiteral("http"));
    QNetworkAccessManager nam;
    QNetworkRequest req(url);
    add_common_headers(req, settings_);
    req.setTransferTimeout(int(qMin<qint64>(remaining, settings_.connect_timeout_ms)));
    if (speech_cancel_requested()) return std::nullopt;
    QNetworkReply* reply = nam.get(req);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer cancel_poll;
    cancel_poll.setInterval(CANCEL_POLL_MS);
    QObject::connect(&cancel_poll, &QTimer::timeout, &loop, [&] {
        if (speech_cancel_requested()) reply->abort();
    });
    cancel_poll.start();
    if (!reply->isFinished()) loop.exec();
    const QByteArray date = reply->rawHeader("Date");
    reply->deleteLater();
    return speech::parse_http_date(QString::fromLatin1(date));
}

}  // namespace velmora
